#pragma once
// A sphere collider (see Collider.h). A non-uniform scale uses its largest axis.

#include "platform/physics/Collider.h"

namespace rt {

class SphereCollider : public Collider {
  RT_COMPONENT(SphereCollider, Collider)
 public:
  Vec3 center{0, 0, 0};  // sphere centre (m, object frame)
  float radius = 0.5f;   // m, before scale

  ShapeSpec Shape() const override;
};

}  // namespace rt
