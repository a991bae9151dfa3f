#include "platform/physics/CapsuleCollider.h"

namespace rt {

RT_REGISTER(CapsuleCollider) {
  RT_FIELD(center);
  RT_FIELD(radius);
  RT_FIELD(height);
  RT_FIELD(direction);
}

ShapeSpec CapsuleCollider::Shape() const {
  ShapeSpec s;
  s.kind = ShapeSpec::Kind::Capsule;
  s.center = center;
  s.radius = radius;
  s.height = height;
  s.direction = direction;
  return s;
}

}  // namespace rt
