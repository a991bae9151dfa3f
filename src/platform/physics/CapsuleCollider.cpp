/*
 * Registers the capsule's fields and copies them unchecked into a ShapeSpec, so a height below
 * twice the radius reaches the world as it is.
 */
#include "platform/physics/CapsuleCollider.h"

namespace rt {

RT_REGISTER(CapsuleCollider) {
  t.Field<&CapsuleCollider::center_>("center");
  t.Field<&CapsuleCollider::radius_>("radius");
  t.Field<&CapsuleCollider::height_>("height");
  t.Field<&CapsuleCollider::direction_>("direction");
}

ShapeSpec CapsuleCollider::Shape() const {
  ShapeSpec s;
  s.kind = ShapeSpec::Kind::Capsule;
  s.center = center_;
  s.radius = radius_;
  s.height = height_;
  s.direction = direction_;
  return s;
}

}  // namespace rt
