/*
 * Registers the box's fields and copies its centre and full size, still unscaled, into a
 * ShapeSpec.
 */
#include "platform/physics/BoxCollider.h"

namespace rt {

RT_REGISTER(BoxCollider) {
  t.Field<&BoxCollider::center_>("center");
  t.Field<&BoxCollider::size_>("size");
}

ShapeSpec BoxCollider::Shape() const {
  ShapeSpec s;
  s.kind = ShapeSpec::Kind::Box;
  s.center = center_;
  s.size = size_;
  return s;
}

}  // namespace rt
