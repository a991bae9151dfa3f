#pragma once
// Marks its object's position in the debug view with a yellow sphere of radius 1 m (three
// circles). It does nothing in the running game.

#include "animals/DebugLines.h"
#include "platform/core/Engine.h"

#include <vector>

namespace game {

class DrawGizmoAt : public rt::Component {
  RT_COMPONENT(DrawGizmoAt, rt::Component)
 public:
  void AppendDebugLines(std::vector<DebugLine>& lines) const;
};

}  // namespace game
