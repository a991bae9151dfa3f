#pragma once
// Scale-free frame conversions shared by the parts that follow another object: a wheel's
// pivot on its arm, a spring's lower end piece on its arm. Both use only the frame's position
// and unit axes, so a scaled frame does not stretch the offsets. The frame's rotation is read
// once for its three axes, and the three turns are compiled in (flatten) rather than called.

#include "platform/core/Transform.h"

namespace game {

// Offset of world point `w` along p's unit axes, ignoring p's scale (m).
[[gnu::flatten]] inline rt::Vec3 UnscaledLocalOffset(const rt::Transform& p, rt::Vec3 w) {
  const rt::Vec3 d = w - p.Position();
  const rt::Quat r = p.Rotation();
  return {rt::Dot(d, r * rt::vec::kRight), rt::Dot(d, r * rt::vec::kUp), rt::Dot(d, r * rt::vec::kForward)};
}

// World point at offset `l` along p's unit axes, ignoring p's scale (m).
[[gnu::flatten]] inline rt::Vec3 UnscaledWorldPoint(const rt::Transform& p, rt::Vec3 l) {
  const rt::Quat r = p.Rotation();
  return p.Position() + (r * rt::vec::kRight) * l.x + (r * rt::vec::kUp) * l.y + (r * rt::vec::kForward) * l.z;
}

}  // namespace game
