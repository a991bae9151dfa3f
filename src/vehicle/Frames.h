#pragma once
// Scale-free frame conversions shared by the parts that follow another object: a wheel's
// pivot on its arm, a spring's lower end piece on its arm. Both use only the frame's position
// and unit axes, so a scaled frame does not stretch the offsets.

#include "platform/core/Transform.h"

namespace game {

// Offset of world point `w` along p's unit axes, ignoring p's scale (m).
inline rt::Vec3 UnscaledLocalOffset(const rt::Transform& p, rt::Vec3 w) {
  const rt::Vec3 d = w - p.Position();
  return {rt::Dot(d, p.Right()), rt::Dot(d, p.Up()), rt::Dot(d, p.Forward())};
}

// World point at offset `l` along p's unit axes, ignoring p's scale (m).
inline rt::Vec3 UnscaledWorldPoint(const rt::Transform& p, rt::Vec3 l) {
  return p.Position() + p.Right() * l.x + p.Up() * l.y + p.Forward() * l.z;
}

}  // namespace game
