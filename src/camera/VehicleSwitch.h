#pragma once
// VehicleSwitch points the vehicle camera at a vehicle: at the vehicle's direct child named
// "CameraTarget", or at nothing (the camera then stands still) when it has none.

#include "camera/CameraControl.h"
#include "platform/core/Engine.h"
#include "vehicle/Vehicle.h"

namespace game {

class VehicleSwitch : public rt::Behaviour {
  RT_COMPONENT(VehicleSwitch, rt::Behaviour)
 public:
  static constexpr const char* kTargetName = "CameraTarget";

  rt::Ref<CameraControl> cameraControl;  // the camera to re-target

  void SwitchVehicle(Vehicle* vehicle);
};

}  // namespace game
