#include "platform/core/Transform.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

#include <algorithm>

namespace rt {

RT_REGISTER(Transform) {}

namespace {

// World frames are built from every ancestor's matrix many times a frame (the physics step,
// the animator's reach, springs and wheels reading their parents), so the two matrix products
// they need are written out here where the compiler keeps them inline. Each does glm's own
// arithmetic in glm's own order, so the numbers are the same to the bit.

// TRS(position, rotation, scale), as the math library composes it.
Mat4 LocalMatrix(Vec3 position, Quat rotation, Vec3 scale) {
  const Quat q = Normalize(rotation);
  const float qxx = q.x * q.x, qyy = q.y * q.y, qzz = q.z * q.z;
  const float qxz = q.x * q.z, qxy = q.x * q.y, qyz = q.y * q.z;
  const float qwx = q.w * q.x, qwy = q.w * q.y, qwz = q.w * q.z;
  Mat4 m;
  float* o = &m[0][0];
  o[0] = (1.0f - 2.0f * (qyy + qzz)) * scale.x;
  o[1] = (2.0f * (qxy + qwz)) * scale.x;
  o[2] = (2.0f * (qxz - qwy)) * scale.x;
  o[3] = 0.0f * scale.x;
  o[4] = (2.0f * (qxy - qwz)) * scale.y;
  o[5] = (1.0f - 2.0f * (qxx + qzz)) * scale.y;
  o[6] = (2.0f * (qyz + qwx)) * scale.y;
  o[7] = 0.0f * scale.y;
  o[8] = (2.0f * (qxz + qwy)) * scale.z;
  o[9] = (2.0f * (qyz - qwx)) * scale.z;
  o[10] = (1.0f - 2.0f * (qxx + qyy)) * scale.z;
  o[11] = 0.0f * scale.z;
  o[12] = position.x;
  o[13] = position.y;
  o[14] = position.z;
  o[15] = 1.0f;
  return m;
}

Mat4 LocalMatrix(const Transform& t) { return LocalMatrix(t.LocalPosition(), t.LocalRotation(), t.LocalScale()); }

// a * b: each column of the product sums a's columns, weighted by b's column, left to right.
Mat4 Compose(const Mat4& a, const Mat4& b) {
  Mat4 m;
  const float* x = &a[0][0];
  const float* y = &b[0][0];
  float* o = &m[0][0];
  for (int c = 0; c < 4; ++c) {
    const float* w = y + 4 * c;
    for (int r = 0; r < 4; ++r) o[4 * c + r] = x[r] * w[0] + x[4 + r] * w[1] + x[8 + r] * w[2] + x[12 + r] * w[3];
  }
  return m;
}

}  // namespace

// A frame kept since the last write on the chain above is still good (a top-level object
// keeps one only while it is held, and otherwise has its own matrix as its frame); the rest
// is taken out of line so that the readers that inline this stay small.
const Mat4& Transform::WorldMatrix() const {
  if (matrixAt_ != 0 && !MovedSince(matrixAt_)) return worldMatrix_;
  if (!parent_ && localAt_ == changedAt_) return localMatrix_;
  return TakeWorldMatrix();
}

// The parent's frame (kept or taken again the same way) times this object's own, exactly as
// the chain composes them.
[[gnu::noinline]] const Mat4& Transform::TakeWorldMatrix() const {
  // The object's own matrix changes only with its own writes: a limb or a part carried by
  // something that moves keeps it while its world frame is taken again.
  if (localAt_ != changedAt_) {
    localMatrix_ = LocalMatrix(*this);
    localAt_ = changedAt_;
  }
  // A top-level object's frame is its own matrix: the copy would only be one more line to write.
  if (!parent_) return localMatrix_;
  worldMatrix_ = Compose(parent_->WorldMatrix(), localMatrix_);
  matrixAt_ = Observe(clock_);
  return worldMatrix_;
}

// Children placed in the world one after another (wheels, spring ends, bodies after the step)
// all need their parent's inverse; it is kept like the frame it inverts.
const Mat4& Transform::InverseWorldMatrix() const {
  if (inverseAt_ != 0 && !MovedSince(inverseAt_)) return inverseMatrix_;
  inverseMatrix_ = glm::inverse(WorldMatrix());
  inverseAt_ = Observe(clock_);
  return inverseMatrix_;
}

Quat Transform::WorldRotation() const {
  if (!parent_) return localRotation_;
  if (rotationAt_ != 0 && !MovedSince(rotationAt_)) return worldRotation_;
  worldRotation_ = Normalize(parent_->WorldRotation() * localRotation_);
  rotationAt_ = Observe(clock_);
  return worldRotation_;
}

Quat Transform::RotationUnkept() const {
  if (!parent_) return localRotation_;
  if (rotationAt_ != 0 && !MovedSince(rotationAt_)) return worldRotation_;
  return Normalize(parent_->WorldRotation() * localRotation_);
}

void Transform::StampSubtree(uint64_t tick) {
  for (Transform* c : children_) {
    if (c->chainAt_ > observed_) continue;
    c->chainAt_ = tick;
    if (!c->children_.empty()) c->StampSubtree(tick);
  }
}

void Transform::HoldFrame(const Mat4& matrix, Quat rotation) const {
  for (const Transform* c : children_) c->ForgetFrames();
  worldMatrix_ = matrix;
  worldRotation_ = rotation;
  matrixAt_ = rotationAt_ = Observe(clock_);
  inverseAt_ = 0;
}

void Transform::ForgetFrames() const {
  matrixAt_ = inverseAt_ = rotationAt_ = 0;
  for (const Transform* c : children_) c->ForgetFrames();
}

Mat4 Transform::LocalToWorldMatrix() const { return WorldMatrix(); }

Mat4 Transform::WorldToLocalMatrix() const { return InverseWorldMatrix(); }

// The math library's products inline (flatten): these are on every hot path.
[[gnu::flatten]] Vec3 Transform::Position() const {
  if (!parent_) return localPosition_;
  return Vec3(parent_->WorldMatrix() * Vec4(localPosition_, 1.0f));
}

[[gnu::flatten]] void Transform::SetPosition(Vec3 world) {
  Place(parent_ ? Vec3(parent_->InverseWorldMatrix() * Vec4(world, 1.0f)) : world, localRotation_);
}

Quat Transform::Rotation() const { return WorldRotation(); }

void Transform::SetRotation(Quat world) {
  Place(localPosition_, Normalize(parent_ ? Inverse(parent_->Rotation()) * world : world));
}

void Transform::SetPositionAndRotation(Vec3 world, Quat rotation) {
  if (!parent_) {
    Place(world, Normalize(rotation));
    return;
  }
  SetPositionAndRotationUnder(parent_->InverseWorldMatrix(), parent_->Rotation(), world, rotation);
}

void SiblingFrames::SetPositionAndRotation(Transform& t, Vec3 world, Quat rotation) {
  const Transform* parent = t.Parent();
  if (!parent) {
    t.SetPositionAndRotation(world, rotation);
    return;
  }
  if (inverted_ != parent || parent->MovedSince(invertedAt_)) {
    toLocal_ = parent->WorldToLocalMatrix();
    inverted_ = parent;
    invertedAt_ = Transform::Clock();
  }
  t.SetPositionAndRotationUnder(toLocal_, parent->Rotation(), world, rotation);
}

Vec3 Transform::LossyScale() const { return parent_ ? parent_->LossyScale() * localScale_ : localScale_; }

[[gnu::flatten]] Vec3 Transform::TransformPoint(Vec3 local) const {
  return Vec3(LocalToWorldMatrix() * Vec4(local, 1.0f));
}
Vec3 Transform::InverseTransformPoint(Vec3 world) const { return Vec3(WorldToLocalMatrix() * Vec4(world, 1.0f)); }
Vec3 Transform::TransformVector(Vec3 local) const { return Vec3(LocalToWorldMatrix() * Vec4(local, 0.0f)); }
Vec3 Transform::InverseTransformVector(Vec3 world) const { return Vec3(WorldToLocalMatrix() * Vec4(world, 0.0f)); }

void Transform::Translate(Vec3 delta, Space relativeTo) {
  SetPosition(Position() + (relativeTo == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(Vec3 eulerDegrees, Space relativeTo) {
  Quat q = Euler(eulerDegrees);
  if (relativeTo == Space::Self) SetLocalRotation(localRotation_ * q);
  else SetRotation(q * Rotation());
}

void Transform::Rotate(Vec3 axis, float degrees, Space relativeTo) {
  Quat q = AngleAxis(degrees, axis);
  if (relativeTo == Space::Self) SetLocalRotation(localRotation_ * q);
  else SetRotation(q * Rotation());
}

void Transform::RotateAround(Vec3 point, Vec3 axis, float degrees) {
  Quat q = AngleAxis(degrees, axis);
  SetPosition(rt::RotateAround(Position(), point, axis, degrees));
  SetRotation(q * Rotation());
}

void Transform::LookAt(Vec3 worldTarget, Vec3 worldUp) {
  Vec3 dir = worldTarget - Position();
  if (SqrMagnitude(dir) < kEpsilon * kEpsilon) return;
  SetRotation(LookRotation(dir, worldUp));
}

Mat4 Transform::FrameUnder(const Mat4& parentFrame) const { return Compose(parentFrame, LocalMatrix(*this)); }

void Transform::LookAtUnder(const Mat4& parentFrame, Quat parentRotation, Vec3 worldTarget, Vec3 worldUp) {
  Vec3 dir = worldTarget - PositionUnder(parentFrame);
  if (SqrMagnitude(dir) < kEpsilon * kEpsilon) return;
  SetRotationUnder(parentRotation, LookRotation(dir, worldUp));
}

Transform* Transform::Root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= ChildCount()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

int Transform::SiblingIndex() const {
  if (parent_) {
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
  }
  if (Scene* s = gameObject().GetScene()) {
    auto it = std::find(s->roots_.begin(), s->roots_.end(), &gameObject());
    return static_cast<int>(it - s->roots_.begin());
  }
  return 0;
}

Transform* Transform::Find(std::string_view nameOrPath) const {
  const Transform* at = this;
  while (!nameOrPath.empty()) {
    size_t slash = nameOrPath.find('/');
    std::string_view part = nameOrPath.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : at->children_) {
      if (c->gameObject().name == part) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    at = next;
    nameOrPath = slash == std::string_view::npos ? std::string_view{} : nameOrPath.substr(slash + 1);
  }
  return at == this ? nullptr : const_cast<Transform*>(at);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_) {
    if (t == &ancestor) return true;
  }
  return false;
}

bool Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return true;
  if (parent && parent->IsChildOf(*this)) {
    LogError("SetParent: " + gameObject().name + " cannot be moved under " + parent->gameObject().name +
             ", which is itself or one of its descendants");
    return false;
  }
  Vec3 worldPos = Position();
  Quat worldRot = Rotation();
  Vec3 worldScale = LossyScale();
  Engine& engine = Engine::Current();
  GameObject& self = gameObject();

  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
  } else {
    engine.RemoveRoot(self);
  }
  Scene* scene = self.GetScene();
  parent_ = parent;
  if (parent) {
    parent->children_.push_back(this);
    scene = parent->gameObject().GetScene();
  } else if (scene) {
    engine.AddRoot(self, *scene);
  }
  engine.SetSceneRecursive(self, scene);
  Touch();
  NoteParentChange();

  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    Vec3 parentScale = parent ? parent->LossyScale() : Vec3(1);
    localScale_ = Vec3(parentScale.x != 0 ? worldScale.x / parentScale.x : worldScale.x,
                       parentScale.y != 0 ? worldScale.y / parentScale.y : worldScale.y,
                       parentScale.z != 0 ? worldScale.z / parentScale.z : worldScale.z);
    NoteScaleChange();
    Touch();
  }
  engine.UpdateActive(self);
  return true;
}

void Transform::DetachChildren() {
  while (!children_.empty()) children_.back()->SetParent(nullptr, true);
}

}  // namespace rt
