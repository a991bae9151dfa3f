#pragma once
// QuadDriver is the rider of the quad bike. Besides leaning (Driver), it pitches the bike
// with its weight: every fixed step, while the driving controller is on and the bike rolls at
// 2.5 m/s or more, the last input the controller announced decides a torque about the body's
// own x axis (positive: nose down): the front brake pushes the nose down, the boost lifts it.
// Past a pitch of ±0.7 (forward·up, about 44°) an anti-tip torque pulls the nose back. Both
// scale with the body's mass and with its upright measure, so upside down they turn round.
// A bike sliding sideways or backwards above 2.5 m/s gets the full rear brake instead.
//
// The announced input comes from the controller's OnInput, subscribed before the first frame
// and kept until the next announcement; nothing clears it.

#include "rider/Driver.h"
#include "vehicle/RiderHooks.h"
#include "vehicle/VehiclesInputType.h"

namespace game {

class QuadDriver : public Driver, public QuadDriverHooks {
  RT_COMPONENT(QuadDriver, Driver)
 public:
  static constexpr float kTipPitch = 0.7f;   // forward·up beyond which the anti-tip torque acts
  static constexpr float kTipStrength = 3;   // anti-tip torque per unit of forceAccelerateFactor

  float forceAccelerateFactor = 10;  // nose-up torque under boost and the anti-tip torque (N·m per kg)
  float frontBrakeFactor = 8;        // nose-down torque under the front brake (N·m per kg)
  VehiclesInputType inputType{};     // the last input announced; none (0) at first
  float stoppieFactor = 0, wheelieFactor = 0, driftFactor = 0;  // not read

  void Start() override;
  void OnDestroy() override;
  void FixedUpdate() override;

 private:
  void VehicleController_OnInput(VehiclesInputType announced);
};

}  // namespace game
