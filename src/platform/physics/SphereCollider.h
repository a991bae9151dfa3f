#pragma once
// A sphere collider (see Collider.h). A non-uniform scale uses its largest axis.

#include "platform/physics/Collider.h"

namespace rt {

class SphereCollider : public Collider {
  RT_COMPONENT(SphereCollider, Collider)
 public:
  Vec3 center() const { return center_; }
  float radius() const { return radius_; }
  void SetCenter(Vec3 objectFrame) { SetShapeField(center_, objectFrame); }
  void SetRadius(float metres) { SetShapeField(radius_, metres); }

  ShapeSpec Shape() const override;

 private:
  Vec3 center_{0, 0, 0};  // sphere centre (m, object frame)
  float radius_ = 0.5f;   // m, before scale
};

}  // namespace rt
