#pragma once
// Colliders give an object a shape in the physics world. Collider is the base of every shape
// component (box, sphere, capsule, mesh, terrain, the character mover).
//
// A collider belongs to the nearest enabled Rigidbody on its own object or above it in the
// hierarchy (the body's "compound"); without one it is static. It takes part while it is
// enabled and its object active: OnEnable adds it to the physics world, OnDisable (also on
// destruction) removes it.
//
// Its settings (isTrigger, friction, bounciness, the shape's own) are set through their
// setters at any time: a setter that changes what the step reads hands the collider to the
// world, which takes it up before the next fixed step or query, so a step looks only at the
// colliders that changed. Its object's layer may be written at any time too; the world reads
// it at the same moments. The object's scale (LossyScale) scales the shape, read likewise.

#include "platform/core/Component.h"
#include "platform/physics/PhysicsTypes.h"

#include <cstdint>
#include <vector>

namespace rt {

namespace phys {
struct ColliderProxy;
class WorldImpl;
}  // namespace phys

// The geometry of a collider in its object's frame, before scaling. The physics world
// builds its shape from this and rebuilds it whenever the description changes.
struct ShapeSpec {
  enum class Kind { None, Box, Sphere, Capsule, ConvexHull, TriangleMesh, HeightField };
  Kind kind = Kind::None;
  Vec3 center{0, 0, 0};  // offset of the shape from the object's origin (m, object frame)
  Vec3 size{0, 0, 0};    // box: full size (m); height field: width, height range, length (m)
  float radius = 0;      // sphere, capsule (m)
  float height = 0;      // capsule: full height including both caps (m)
  int direction = 1;     // capsule axis: 0 x, 1 y, 2 z
  // Mesh and height-field data, owned by the collider; `revision` changes when it does.
  const std::vector<Vec3>* points = nullptr;
  const std::vector<int>* indices = nullptr;  // triangles: three indices each
  const std::vector<float>* heights = nullptr;
  int samplesX = 0, samplesZ = 0;  // height-field grid
  uint64_t revision = 0;

  friend bool operator==(const ShapeSpec&, const ShapeSpec&) = default;
};

class Collider : public Behaviour {
  RT_COMPONENT(Collider, Behaviour)
 public:
  bool isTrigger() const { return isTrigger_; }
  float friction() const { return friction_; }
  float bounciness() const { return bounciness_; }
  void SetIsTrigger(bool on);
  void SetFriction(float value);
  void SetBounciness(float value);

  ~Collider() override;

  // The body this collider moves with, or null when it is static (or not in the world).
  Rigidbody* attachedRigidbody() const;
  // World-space box around the shape as the physics world holds it (empty when the
  // collider is not in the world).
  Bounds bounds() const;
  Vec3 ClosestPointOnBounds(Vec3 position) const { return bounds().ClosestPoint(position); }
  // Casts a ray against this collider alone.
  bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance) const;

  virtual ShapeSpec Shape() const = 0;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  phys::ColliderProxy* Proxy() const { return proxy_; }
  // For the shapes' setters: the geometry changed, so the world builds the shape again.
  void ShapeChanged();
  template <class T>
  void SetShapeField(T& field, const T& value) {
    if (AssignChanged(field, value)) ShapeChanged();
  }

 private:
  friend class phys::WorldImpl;
  phys::ColliderProxy* proxy_ = nullptr;  // owned by the physics world while enabled
  bool isTrigger_ = false;  // reports overlaps (OnTriggerEnter/Exit) instead of colliding
  float friction_ = 0.6f;   // 0 ice .. 1 rubber; averaged with the other collider's
  float bounciness_ = 0;    // 0 no bounce .. 1 keeps all speed; averaged with the other's
};

}  // namespace rt
