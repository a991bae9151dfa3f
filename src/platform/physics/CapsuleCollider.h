#pragma once
// A capsule collider: a cylinder with hemispherical caps along one of the object's axes
// (see Collider.h). A height below twice the radius makes it a sphere.

#include "platform/physics/Collider.h"

namespace rt {

class CapsuleCollider : public Collider {
  RT_COMPONENT(CapsuleCollider, Collider)
 public:
  Vec3 center() const { return center_; }
  float radius() const { return radius_; }
  float height() const { return height_; }
  int direction() const { return direction_; }
  void SetCenter(Vec3 objectFrame) { SetShapeField(center_, objectFrame); }
  void SetRadius(float metres) { SetShapeField(radius_, metres); }
  void SetHeight(float metres) { SetShapeField(height_, metres); }
  void SetDirection(int axis) { SetShapeField(direction_, axis); }

  ShapeSpec Shape() const override;

 private:
  Vec3 center_{0, 0, 0};  // capsule centre (m, object frame)
  float radius_ = 0.5f;   // m, before scale
  float height_ = 2;      // full length including both caps (m, before scale)
  int direction_ = 1;     // axis of the capsule: 0 x, 1 y, 2 z
};

}  // namespace rt
