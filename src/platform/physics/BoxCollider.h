#pragma once
// A box collider: an axis-aligned box in its object's frame (see Collider.h).

#include "platform/physics/Collider.h"

namespace rt {

class BoxCollider : public Collider {
  RT_COMPONENT(BoxCollider, Collider)
 public:
  Vec3 center{0, 0, 0};  // box centre (m, object frame)
  Vec3 size{1, 1, 1};    // full size along the object's axes (m, before scale)

  ShapeSpec Shape() const override;
};

}  // namespace rt
