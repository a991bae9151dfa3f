#pragma once
// A field-of-view sensor: every 0.2 s, from 0.2 s after its first frame, it lists the targets
// it can see. A target is the object of a collider on `targetMask` within `viewRadius` whose
// direction from the sensor lies strictly inside half of `viewAngle` either side of the
// object's forward, with nothing on `obstacleMask` on the straight line between the two
// positions. A target with several colliders in range is listed once per collider; a
// collider of the sensor's own object on `targetMask` lists the sensor itself, so keep its
// object off that mask.
//
// `visibleTargets` always holds the result of the last search (empty before the first); the
// search runs as a timed sequence on the frame loop and stops with the object (destroyed or
// deactivated); an object that comes back searches again 0.2 s later. Other components read the list; only the search writes it. The search
// allocates nothing once its buffers have grown to the crowd it sees.

#include "animals/DebugLines.h"
#include "platform/core/Engine.h"
#include "platform/core/Sequence.h"

#include <vector>

namespace rt {
class Collider;
}

namespace game {

class LineOfSight : public rt::Behaviour {
  RT_COMPONENT(LineOfSight, rt::Behaviour)
 public:
  float viewRadius = 0;   // sight distance (m)
  float viewAngle = 0;    // full opening angle of the view cone (degrees)
  int targetMask = 0;     // layers (bit n for layer n) on which targets are looked for
  int obstacleMask = 0;   // layers that block sight
  std::vector<rt::Ref<rt::Transform>> visibleTargets;  // seen at the last search

  void Start() override;
  void OnEnable() override;

  // The horizontal unit direction at compass angle `angleInDegrees` (0 is +z, 90 is +x); unless
  // `angleIsGlobal`, the angle is taken from the object's own yaw.
  rt::Vec3 DirFromAngle(float angleInDegrees, bool angleIsGlobal) const;

  // The cone (its two edges and its far arc, at the object's yaw) and a line to each target
  // seen at the last search.
  void AppendDebugLines(std::vector<DebugLine>& lines) const;

 private:
  rt::Sequence FindTargetsWithDelay(float delay);
  void FindVisibleTargets();

  std::vector<rt::Collider*> inRange_;  // the overlap's results, reused
  bool started_ = false;                // Start has run, so OnEnable means a return
};

}  // namespace game
