#include "platform/physics/BoxCollider.h"

namespace rt {

RT_REGISTER(BoxCollider) {
  RT_FIELD(center);
  RT_FIELD(size);
}

ShapeSpec BoxCollider::Shape() const {
  ShapeSpec s;
  s.kind = ShapeSpec::Kind::Box;
  s.center = center;
  s.size = size;
  return s;
}

}  // namespace rt
