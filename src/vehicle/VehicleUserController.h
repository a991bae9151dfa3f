#pragma once
// VehicleUserController turns the rider's input (or a computer chase) into the vehicle
// body's commands, once per fixed step.
//
// Only what the vehicle body reads is here so far: the smoothed steering command `turn` and
// the enabled flag (the body's stabiliser works only while the controller is enabled, and
// StopControl switches it off). The driving-control work completes this component: input,
// smoothing, the commands it issues, damage and death.

#include "platform/core/Component.h"

namespace game {

class VehicleUserController : public rt::Behaviour {
  RT_COMPONENT(VehicleUserController, rt::Behaviour)
 public:
  float turn = 0;  // smoothed steering command (-1..1, + right); run time
};

}  // namespace game
