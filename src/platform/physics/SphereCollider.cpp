/*
 * Registers the sphere's centre and radius as named fields and copies them, unscaled, into a shape
 * description.
 */
#include "platform/physics/SphereCollider.h"

namespace rt {

RT_REGISTER(SphereCollider) {
  t.Field<&SphereCollider::center_>("center");
  t.Field<&SphereCollider::radius_>("radius");
}

ShapeSpec SphereCollider::Shape() const {
  ShapeSpec s;
  s.kind = ShapeSpec::Kind::Sphere;
  s.center = center_;
  s.radius = radius_;
  return s;
}

}  // namespace rt
