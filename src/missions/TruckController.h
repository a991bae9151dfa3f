#pragma once
// The truck of the truck mission. A computer driver (rt::CarDriver, on the same object)
// drives it along its route; the truck throws aside the small objects it runs into (those
// whose names contain "TI"), and once a bomb's blast has marked it blasted it completes the
// mission in its next frame, once. Bombs stop it through StopDriving.
//
// Its trigger volume (a trigger collider on its object, under its kinematic body) meets
// what it runs into. Main thread only.

#include "platform/core/Engine.h"

namespace game {

class TruckController : public rt::Behaviour {
  RT_COMPONENT(TruckController, rt::Behaviour)
 public:
  static constexpr float kThrownMassKg = 20;  // body given to what it runs into
  static constexpr float kPushNs = 50;        // push at the object's own centre (N·s)
  static constexpr float kPushRadiusM = 1;
  static constexpr float kClearAfterS = 2;    // what it ran into disappears this long after

  bool IsTruckBlasted = false;  // set by a bomb's blast; completes the mission
  bool IsTruckSaved = false;    // reset before the first frame; not read

  void Start() override;
  void Update() override;
  void OnTriggerEnter(rt::Collider& other) override;

  // Switches the computer driver off: the truck brakes to a stop and stays.
  void StopDriving();

 private:
  bool check = false;  // one-shot: the completion
};

}  // namespace game
