#pragma once
// The running scenes' physics and navigation as debug lines (DebugLines.h): an outline of
// every enabled collider on an active object, and the way ahead of every navigation agent
// that follows a path.
//
// Outlines follow the shape the physics world builds from the collider and its object's
// placement and scale: boxes as their twelve edges, spheres as three great circles, capsules
// as the circles at their caps' centres, four lines between them and the caps' arcs, and mesh
// colliders (and character movers' other shapes) as their world-space bounds. Terrains are left
// out: their outline would be the ground itself. Static colliders are green, colliders that move
// with a body orange, triggers yellow; agents' paths are magenta, from where the agent stands
// through its path's corners, lifted a little above the ground so the ground does not hide them.
//
// Add() reads the scenes only and adds nothing while the lines are hidden. Its scratch buffer
// is kept, so a frame allocates nothing once the lines' storage has grown. Main thread only.

#include "platform/core/Engine.h"

#include <vector>

namespace rt {

class DebugLines;

class SceneLines {
 public:
  static constexpr Color kStatic{0.2f, 0.9f, 0.3f, 1};
  static constexpr Color kMoving{1.0f, 0.6f, 0.1f, 1};
  static constexpr Color kTrigger{1.0f, 0.9f, 0.1f, 1};
  static constexpr Color kPath{0.95f, 0.2f, 0.9f, 1};
  static constexpr float kPathLift = 0.1f;  // paths drawn this far above the ground (m)

  // Adds this frame's collider outlines and agents' paths of `engine` to `lines`.
  void Add(Engine& engine, DebugLines& lines);

 private:
  std::vector<Vec3> corners_;
};

}  // namespace rt
