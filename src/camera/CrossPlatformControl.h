#pragma once
// CrossPlatformControl lets a scene hold several vehicles of which one is driven and watched
// at a time, and fits the controls to the device.
//
// On creation it finds the scene's vehicle camera, takes its vehicles (the `vehicles` the
// scene lists, in that order, or else every active vehicle of the scene in hierarchy order),
// asks whether the game runs on a phone, publishes the answer as isMobile() for the rest of
// the run (VehicleInput then leaves the keys alone) and shows `pcInput` on a desktop or
// `mobileInput` on a phone, never both.
//
// SwichVehicles, bound to the drop-down list `vehiclesData`, takes the list's index into
// `vehicles`: the camera is pointed at that vehicle first, then it alone stays active, so
// the player's input drives it and the others stand still. The list's rows must be in the
// order of `vehicles`. Pressing C turns the camera between follow and orbit mode.
//
// The first time the chosen vehicle rolls faster than kRollingMPS after it was chosen (or
// since the scene began), a "vehicle" event names it in the run's log, so that a playtest can
// tell the player's input reached the ride.

#include "camera/CameraControl.h"
#include "camera/VehicleSwitch.h"
#include "platform/core/Engine.h"
#include "platform/ui/Dropdown.h"
#include "session/Session.h"
#include "vehicle/Vehicle.h"

#include <vector>

namespace game {

class CrossPlatformControl : public rt::Behaviour {
  RT_COMPONENT(CrossPlatformControl, rt::Behaviour)
 public:
  static constexpr float kRollingMPS = 1;  // speed at which the chosen vehicle is reported rolling (m/s)

  bool _isMobile = false;                 // the device is a phone or tablet (set on creation)
  rt::Ref<rt::GameObject> pcInput;        // desktop controls: active only off phones
  rt::Ref<rt::GameObject> mobileInput;    // touch controls: active only on phones
  std::vector<rt::Ref<Vehicle>> vehicles; // the selectable vehicles, in the drop-down's order
  rt::Ref<VehicleSwitch> vehicleSwitch;   // re-targets the camera
  rt::Ref<rt::Dropdown> vehiclesData;     // the vehicle chooser; its value indexes `vehicles`
  rt::Ref<CameraControl> cameraControl;   // the scene's vehicle camera (found on creation)

  // Touch controls instead of keys and axes, for the whole run; the last one created sets it.
  static bool& isMobile() { return Session::Current().isMobile; }

  void Awake() override;
  void Update() override;
  void SwichVehicles();

 private:
  Vehicle* Chosen() const;
  bool rollingReported_ = false;  // the chosen vehicle has been reported rolling
};

}  // namespace game
