#pragma once
// A door (or gate arm) that the player opens and shuts by tapping it.
//
// A tap is pointer button 0 going down: the ray from the main camera through the pointer is
// cast against every collider, and when the first one it meets belongs to the door's own
// object the door toggles between shut (0°) and open (kOpenAngle). Every frame the door's
// local rotation eases towards the rotation of its angle about its local z axis, by a factor
// of 5 × frame time (at most 1): quickly at first and slowing as it arrives. The door's
// object is the hinge: its local rotation is owned by this component, so the door's
// placement in the level belongs to its parent. Main thread only.

#include "platform/core/Engine.h"

namespace game {

class DoorTrigger : public rt::Behaviour {
  RT_COMPONENT(DoorTrigger, rt::Behaviour)
 public:
  static constexpr float kOpenAngle = 40;    // how far an open door stands (degrees about local z)
  static constexpr float kSwingRate = 5;     // share of the way left covered per second (1/s)

  void Update() override;

  bool IsOpened() const { return isOpened; }
  float Angle() const { return angle; }  // the angle the door swings to (degrees)

 private:
  bool isOpened = false;
  float angle = 0;  // degrees about local z
};

}  // namespace game
