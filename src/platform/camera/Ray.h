#pragma once
// A half-line in world space: where it starts and which way it points. Produced by cameras
// (a ray through a screen point) and taken by the physics queries.

#include "platform/math/Math.h"

namespace rt {

struct Ray {
  Vec3 origin{0, 0, 0};     // world position (m)
  Vec3 direction{0, 0, 1};  // world direction, unit length

  Ray() = default;
  Ray(Vec3 from, Vec3 towards) : origin(from), direction(Normalized(towards)) {}
  // The point `distance` metres along the ray.
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace rt
