/*
 * Draws one debug line from this waypoint to each connected one, and nothing while DrawWayPoints
 * is off.
 */
#include "animals/MyWayPoints.h"

namespace game {

namespace {
constexpr rt::Color kLinkColor{1.0f, 0.55f, 0.1f, 1};
}  // namespace

RT_REGISTER(MyWayPoints) {
  RT_FIELD(DrawWayPoints);
  RT_FIELD(ConnectedWP);
}

void MyWayPoints::AppendDebugLines(std::vector<DebugLine>& lines) const {
  if (!DrawWayPoints) return;
  const rt::Vec3 at = transform().Position();
  for (const rt::Ref<rt::Transform>& to : ConnectedWP) {
    // A reference that resolves to nothing is skipped, so the remaining links still show.
    if (const rt::Transform* t = to.Get()) lines.push_back({at, t->Position(), kLinkColor});
  }
}

}  // namespace game
