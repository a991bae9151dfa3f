#pragma once
// A waypoint: a record of the waypoints reachable from this one, read by whatever follows
// waypoints. It has no behaviour of its own; with DrawWayPoints set, the debug view draws a
// line to each connected waypoint.

#include "animals/DebugLines.h"
#include "platform/core/Engine.h"

#include <vector>

namespace game {

class MyWayPoints : public rt::Component {
  RT_COMPONENT(MyWayPoints, rt::Component)
 public:
  bool DrawWayPoints = false;
  std::vector<rt::Ref<rt::Transform>> ConnectedWP;  // the waypoints reachable from this one

 private:
  rt::Ref<rt::Transform> WayPointsParent;
  int current = 0;
  int next = 0;
  rt::Ref<rt::GameObject> WP;

 public:
  void AppendDebugLines(std::vector<DebugLine>& lines) const;
};

}  // namespace game
