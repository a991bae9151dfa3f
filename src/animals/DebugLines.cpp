/*
 * Builds circles from line segments and gathers a scene's debug lines by walking its objects and
 * asking their sight, wandering, waypoint and marker components to append their own.
 */
#include "animals/DebugLines.h"

#include "animals/DrawGizmoAt.h"
#include "animals/LineOfSight.h"
#include "animals/MyWayPoints.h"
#include "animals/WanderAI.h"

#include "platform/core/Engine.h"

#include <cmath>

namespace game {

void AppendCircle(std::vector<DebugLine>& lines, rt::Vec3 center, rt::Vec3 u, rt::Vec3 v, float radius,
                  rt::Color color, int segments) {
  if (segments < 3) segments = 3;
  rt::Vec3 previous = center + u * radius;
  for (int i = 1; i <= segments; ++i) {
    // With 16 segments each step turns 22.5 degrees from u towards v, and the last, at a full
    // turn, comes back to the start and closes the circle.
    const float a = 2 * rt::kPi * static_cast<float>(i) / static_cast<float>(segments);
    const rt::Vec3 next = center + (u * std::cos(a) + v * std::sin(a)) * radius;
    lines.push_back({previous, next, color});
    previous = next;
  }
}

void AppendDebugLines(const rt::Engine& engine, std::vector<DebugLine>& lines) {
  engine.ForEachObject([&](rt::GameObject& o) {
    for (const LineOfSight* s : o.GetComponents<LineOfSight>()) {
      if (s->IsActiveAndEnabled()) s->AppendDebugLines(lines);
    }
    for (const WanderAI* w : o.GetComponents<WanderAI>()) {
      if (w->IsActiveAndEnabled()) w->AppendDebugLines(lines);
    }
    // Unlike the two kinds above, these are asked whether or not they are enabled.
    for (const MyWayPoints* p : o.GetComponents<MyWayPoints>()) p->AppendDebugLines(lines);
    for (const DrawGizmoAt* g : o.GetComponents<DrawGizmoAt>()) g->AppendDebugLines(lines);
    return true;
  });
}

}  // namespace game
