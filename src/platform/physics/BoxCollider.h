#pragma once
// A box collider: an axis-aligned box in its object's frame (see Collider.h).

#include "platform/physics/Collider.h"

namespace rt {

class BoxCollider : public Collider {
  RT_COMPONENT(BoxCollider, Collider)
 public:
  Vec3 center() const { return center_; }
  Vec3 size() const { return size_; }
  void SetCenter(Vec3 objectFrame) { SetShapeField(center_, objectFrame); }
  void SetSize(Vec3 metres) { SetShapeField(size_, metres); }

  ShapeSpec Shape() const override;

 private:
  Vec3 center_{0, 0, 0};  // box centre (m, object frame)
  Vec3 size_{1, 1, 1};    // full size along the object's axes (m, before scale)
};

}  // namespace rt
