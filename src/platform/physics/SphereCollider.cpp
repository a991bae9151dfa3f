#include "platform/physics/SphereCollider.h"

namespace rt {

RT_REGISTER(SphereCollider) {
  RT_FIELD(center);
  RT_FIELD(radius);
}

ShapeSpec SphereCollider::Shape() const {
  ShapeSpec s;
  s.kind = ShapeSpec::Kind::Sphere;
  s.center = center;
  s.radius = radius;
  return s;
}

}  // namespace rt
