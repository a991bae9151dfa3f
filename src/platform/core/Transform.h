#pragma once
// Placement of an object in the hierarchy: local position, rotation and scale relative to
// the parent, and everything derived from them in world space.
//
// Every GameObject has exactly one Transform, its first component; it cannot be removed.
// World values are computed from the parent chain on demand, so they are always current;
// each object keeps its last world matrix, its inverse, its rotation and its own local matrix
// with the tick they were computed at, and takes them again only when it (or, for the world
// values, an ancestor) was written since (Transform's change stamps), so siblings and repeated
// reads share their ancestors' work. An object without a parent has its own matrix as its
// world frame and keeps no second copy.
// Each object also carries the latest stamp on its chain, which a write hands down to the
// subtree below it, so that asking whether a deep bone moved costs one comparison.
// Re-parenting keeps or resets the world placement as asked and updates the active state
// of the moved subtree (which may call OnEnable / OnDisable at once).

#include "platform/core/Component.h"
#include "platform/math/Math.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace rt {

enum class Space { Self, World };

class alignas(64) Transform final : public Component {
  RT_COMPONENT(Transform, Component)
 public:
  // Local placement (parent space; metres, degrees).
  Vec3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p) { Place(p, localRotation_); }
  Quat LocalRotation() const { return localRotation_; }
  void SetLocalRotation(Quat q) { Place(localPosition_, Normalize(q)); }
  Vec3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) {
    if (SameBits(s, localScale_)) return;
    localScale_ = s;
    NoteScaleChange();
    Touch();
  }
  Vec3 LocalEulerAngles() const { return rt::EulerAngles(localRotation_); }
  void SetLocalEulerAngles(Vec3 degrees) { Place(localPosition_, Euler(degrees)); }

  // Change stamps, so that those who mirror placements (the physics world) can skip the
  // objects nobody moved. Every write that changes an object's own placement (its local values
  // or its parent) stamps it with the next tick of one clock (per thread; ticks only order
  // writes); a write of the very values it holds (bit for bit) changes nothing and keeps the
  // stamp, so what was derived from them stays good. An object's world placement has changed
  // since tick T when it or an ancestor carries a later stamp.
  static uint64_t Clock() { return Observe(clock_); }
  uint64_t ChangeStamp() const {  // of this object's own placement
    if (changedAt_ > observed_) observed_ = changedAt_;
    return changedAt_;
  }
  // Exact for every tick handed out by Clock() or ChangeStamp().
  bool MovedSince(uint64_t tick) const { return chainAt_ > tick; }
  // For a caller that poses a subtree later against where its top stood earlier (the
  // animator's on-demand pose): until this object or an ancestor is written, or Forget()
  // is called, reads of this object's world frame see `matrix` and `rotation` (taken from its
  // own LocalToWorldMatrix() and Rotation() back then), and those of the objects below it are
  // derived from them. Not for objects without a parent, whose frame is their own.
  void HoldFrame(const Mat4& matrix, Quat rotation) const;
  // Drops the world frames this object and everything below it keep; the next reads take
  // them again from the chain.
  void ForgetFrames() const;

  // The same numbers as Position(), LocalToWorldMatrix(), SetPosition(), SetRotation() and
  // LookAt() give, had the parent's world frame been `parentFrame` (its inverse
  // `parentInverse`, its rotation `parentRotation`): for callers that place objects later
  // against a frame they kept.
  // The reads and writes on every hot path take the math library's products inline (flatten)
  // instead of calling them, with the same arithmetic and so the same numbers.
  [[gnu::flatten]] Vec3 PositionUnder(const Mat4& parentFrame) const {
    return Vec3(parentFrame * Vec4(localPosition_, 1.0f));
  }
  Mat4 FrameUnder(const Mat4& parentFrame) const;
  [[gnu::flatten]] void SetPositionUnder(const Mat4& parentInverse, Vec3 world) {
    Place(Vec3(parentInverse * Vec4(world, 1.0f)), localRotation_);
  }
  void SetRotationUnder(Quat parentRotation, Quat world) {
    Place(localPosition_, Normalize(Inverse(parentRotation) * world));
  }
  // Both at once, as one write.
  [[gnu::flatten]] void SetPositionAndRotationUnder(const Mat4& parentInverse, Quat parentRotation, Vec3 world,
                                                    Quat rotation) {
    Place(Vec3(parentInverse * Vec4(world, 1.0f)), Normalize(Inverse(parentRotation) * rotation));
  }
  void LookAtUnder(const Mat4& parentFrame, Quat parentRotation, Vec3 worldTarget, Vec3 worldUp = vec::kUp);

  // Ticks whenever any object changes parent (so hierarchy depths kept elsewhere may be stale).
  static uint64_t ParentClock() { return parentClock_; }
  // Ticks whenever any object's local scale is written: while it and ParentClock() stand
  // still, every LossyScale() stays what it was.
  static uint64_t ScaleClock() { return scaleClock_; }

  // World placement.
  Vec3 Position() const;
  void SetPosition(Vec3 world);
  Quat Rotation() const;
  // The same as Rotation(), except that a rotation taken anew is not kept: for a pass that
  // writes many objects and reads each one's rotation once, so that it leaves the line the
  // rotation is kept on alone (a later reader takes it again).
  Quat RotationUnkept() const;
  void SetRotation(Quat world);
  void SetPositionAndRotation(Vec3 world, Quat rotation);
  Vec3 EulerAngles() const { return rt::EulerAngles(Rotation()); }
  void SetEulerAngles(Vec3 degrees) { SetRotation(Euler(degrees)); }
  // Product of the scales up the chain (exact without rotated non-uniform scales).
  Vec3 LossyScale() const;

  // World directions of the local axes (unit length).
  [[gnu::flatten]] Vec3 Right() const { return Rotation() * vec::kRight; }
  [[gnu::flatten]] Vec3 Up() const { return Rotation() * vec::kUp; }
  [[gnu::flatten]] Vec3 Forward() const { return Rotation() * vec::kForward; }

  Mat4 LocalToWorldMatrix() const;
  Mat4 WorldToLocalMatrix() const;
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  // Directions: rotation only; vectors: rotation and scale.
  [[gnu::flatten]] Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
  Vec3 InverseTransformDirection(Vec3 world) const { return Inverse(Rotation()) * world; }
  Vec3 TransformVector(Vec3 local) const;
  Vec3 InverseTransformVector(Vec3 world) const;

  void Translate(Vec3 delta, Space relativeTo = Space::Self);
  void Rotate(Vec3 eulerDegrees, Space relativeTo = Space::Self);
  void Rotate(Vec3 axis, float degrees, Space relativeTo = Space::Self);
  void RotateAround(Vec3 point, Vec3 axis, float degrees);
  void LookAt(Vec3 worldTarget, Vec3 worldUp = vec::kUp);

  // Hierarchy.
  Transform* Parent() const { return parent_; }
  // Moves this object under `parent` (null: to the top level of its scene), as last child.
  // With `worldPositionStays` the world placement is kept, otherwise the local one.
  // Refused (with a log line) when `parent` is this object or one of its descendants.
  bool SetParent(Transform* parent, bool worldPositionStays = true);
  Transform* Root();
  int ChildCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& Children() const { return children_; }
  int SiblingIndex() const;
  // A direct child by name, or a path of names separated by '/' ("Arm/Hand").
  Transform* Find(std::string_view nameOrPath) const;
  bool IsChildOf(const Transform& ancestor) const;  // true for itself too
  void DetachChildren();

 private:
  friend class GameObject;
  friend class Engine;
  // The one write of the local position and rotation: values equal to those held, bit for bit
  // (so -0 differs from 0 and a NaN from another), leave the object and its stamp as they were.
  void Place(Vec3 position, Quat rotation) {
    if (SameBits(position, localPosition_) && SameBits(rotation, localRotation_)) return;
    localPosition_ = position;
    localRotation_ = rotation;
    Touch();
  }
  void Touch() {
    changedAt_ = ++clock_;
    chainAt_ = changedAt_;
    if (!children_.empty()) StampSubtree(changedAt_);
  }
  // Hands a write's stamp down to the objects below this one. A subtree already stamped later
  // than any tick handed out answers every question about those ticks as it would with the
  // newer stamp, so the walk stops there: a limb posed bone by bone, or a body whose position
  // and rotation are written one after the other, is walked once between two reads.
  void StampSubtree(uint64_t tick);
  // Records `tick` as handed out (kept by a reader to compare stamps against later).
  static uint64_t Observe(uint64_t tick) {
    observed_ = tick;
    return tick;
  }
  static void NoteParentChange() { ++parentClock_; }
  static void NoteScaleChange() { ++scaleClock_; }
  static inline thread_local uint64_t clock_ = 0;
  static inline thread_local uint64_t observed_ = 0;  // the latest tick handed out
  static inline thread_local uint64_t parentClock_ = 0;
  static inline thread_local uint64_t scaleClock_ = 0;

  // The kept world frame: good while no stamp on the chain up from here is later than the
  // tick it was taken at (0: never taken).
  const Mat4& WorldMatrix() const;
  const Mat4& TakeWorldMatrix() const;  // WorldMatrix() when the kept frame is not good
  const Mat4& InverseWorldMatrix() const;
  Quat WorldRotation() const;

  // The fields a write, a stamp check and a read of the world position or rotation look at
  // share the object's first two cache lines (the base's fields open the first); the kept
  // matrices follow on a line each, so a pass over many bodies or bones touches only the
  // lines it needs.
  Vec3 localPosition_{0, 0, 0};
  Transform* parent_ = nullptr;
  Quat localRotation_{1, 0, 0, 0};
  uint64_t changedAt_ = ++clock_;  // a new object counts as moved
  uint64_t chainAt_ = changedAt_;  // the latest stamp of this object and its ancestors
  std::vector<Transform*> children_;
  mutable uint64_t rotationAt_ = 0;
  mutable Quat worldRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
  mutable uint64_t matrixAt_ = 0;
  mutable uint64_t inverseAt_ = 0;
  mutable uint64_t localAt_ = 0;  // the own-placement stamp localMatrix_ was taken at (0: never)
  alignas(64) mutable Mat4 worldMatrix_{1.0f};  // unused without a parent, unless a frame is held
  mutable Mat4 localMatrix_{1.0f};
  mutable Mat4 inverseMatrix_{1.0f};
};

// World placement of many objects in one pass (the physics step reads and writes every
// body's and collider's, the animator's reach reads and turns a limb's bones): the same
// numbers as Transform's own Position(), Rotation(), SetRotation() and
// SetPositionAndRotation(), reading the frames the objects keep, and keeping besides the
// inverse of the last parent's frame, so that siblings placed in the world one after another
// invert their parent once. The inverse is taken again when the parent or an ancestor moved;
// Forget() drops it.
class SiblingFrames {
 public:
  Vec3 Position(const Transform& t) { return t.Position(); }
  Quat Rotation(const Transform& t) { return t.Rotation(); }
  void SetRotation(Transform& t, Quat world) { t.SetRotation(world); }
  void SetPositionAndRotation(Transform& t, Vec3 world, Quat rotation);
  void Forget() { inverted_ = nullptr; }

 private:
  Mat4 toLocal_{1.0f};
  const Transform* inverted_ = nullptr;  // whose world frame toLocal_ inverts
  uint64_t invertedAt_ = 0;              // the tick it was taken at
};

}  // namespace rt
