/*
 * Sets the camera's target from a vehicle's named child, or clears it when given no vehicle.
 */
#include "camera/VehicleSwitch.h"

namespace game {

RT_REGISTER(VehicleSwitch) { RT_FIELD(cameraControl); }

void VehicleSwitch::SwitchVehicle(Vehicle* vehicle) {
  CameraControl* camera = cameraControl.Get();
  if (!camera) return;
  camera->target = vehicle ? vehicle->transform().Find(kTargetName) : nullptr;
}

}  // namespace game
