#pragma once
// A capsule collider: a cylinder with hemispherical caps along one of the object's axes
// (see Collider.h). A height below twice the radius makes it a sphere.

#include "platform/physics/Collider.h"

namespace rt {

class CapsuleCollider : public Collider {
  RT_COMPONENT(CapsuleCollider, Collider)
 public:
  Vec3 center{0, 0, 0};  // capsule centre (m, object frame)
  float radius = 0.5f;   // m, before scale
  float height = 2;      // full length including both caps (m, before scale)
  int direction = 1;     // axis of the capsule: 0 x, 1 y, 2 z

  ShapeSpec Shape() const override;
};

}  // namespace rt
