#pragma once
// Line segments that show what the animals sense and where they are heading: sight cones and
// what they see, wanderers' headings, waypoint links and marker spheres. They only read the
// scene, so drawing them changes nothing; a debug view collects them once a frame and draws
// them over the picture.

#include "platform/math/Math.h"

#include <vector>

namespace rt {
class Engine;
}

namespace game {

// One segment in world space (m).
struct DebugLine {
  rt::Vec3 from{0, 0, 0};
  rt::Vec3 to{0, 0, 0};
  rt::Color color;
};

// Appends the lines of every active sight cone, wanderer, waypoint record that asks to be
// drawn, and marker of `engine`'s scene. Allocates; meant for a debug view, not for frames
// that must not.
void AppendDebugLines(const rt::Engine& engine, std::vector<DebugLine>& lines);

// A circle of `radius` (m) about `center` in the plane spanned by the unit vectors `u` and `v`,
// as `segments` lines.
void AppendCircle(std::vector<DebugLine>& lines, rt::Vec3 center, rt::Vec3 u, rt::Vec3 v, float radius,
                  rt::Color color, int segments = 16);

}  // namespace game
