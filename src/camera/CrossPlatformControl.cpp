/*
 * Awake fits the controls to the device and settles the list of vehicles; SwichVehicles later maps
 * the chooser's row onto that list to re-target the camera and activate one vehicle. Update
 * handles the C key and a one-time rolling report. The two share rollingReported_, which a switch
 * clears so that Update can report the newly chosen vehicle.
 */
#include "camera/CrossPlatformControl.h"

#include "camera/CameraInput.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"

#include <string>

namespace game {

RT_REGISTER(CrossPlatformControl) {
  RT_FIELD(_isMobile);
  RT_FIELD(pcInput);
  RT_FIELD(mobileInput);
  RT_FIELD(vehicles);
  RT_FIELD(vehicleSwitch);
  RT_FIELD(vehiclesData);
  RT_OP(SwichVehicles);
}

void CrossPlatformControl::Awake() {
  rt::Engine& engine = rt::Engine::Current();
  cameraControl = engine.FindObjectOfType<CameraControl>();
  // A scene may fix the order of its chooser by listing the vehicles; otherwise the order is
  // the scene's.
  if (vehicles.empty()) {
    for (Vehicle* v : engine.FindObjectsOfType<Vehicle>()) vehicles.emplace_back(v);
  }
  _isMobile = CameraInput::IsMobile();
  isMobile() = _isMobile;
  if (rt::GameObject* pc = pcInput.Get()) pc->SetActive(!_isMobile);
  if (rt::GameObject* touch = mobileInput.Get()) touch->SetActive(_isMobile);
}

// Falls back to row 0 without a chooser or with a negative value; a row past the end gives null,
// which leaves Update nothing to measure.
Vehicle* CrossPlatformControl::Chosen() const {
  const rt::Dropdown* chooser = vehiclesData.Get();
  const size_t k = chooser && chooser->value > 0 ? static_cast<size_t>(chooser->value) : 0;
  return k < vehicles.size() ? vehicles[k].Get() : nullptr;
}

void CrossPlatformControl::Update() {
  if (rt::Input::GetKeyDown(rt::Key::C)) {
    if (CameraControl* camera = cameraControl.Get()) camera->isFollow = !camera->isFollow;
  }
  if (!rollingReported_) {
    const Vehicle* chosen = Chosen();
    const rt::Rigidbody* body = chosen ? chosen->body.Get() : nullptr;
    // Magnitude drops the direction, so reversing counts as rolling too.
    if (body && rt::Magnitude(body->Velocity()) > kRollingMPS) {
      rt::LogEvent("vehicle", chosen->gameObject().name + " rolls");
      rollingReported_ = true;
    }
  }
}

void CrossPlatformControl::SwichVehicles() {
  const rt::Dropdown* chooser = vehiclesData.Get();
  if (!chooser) return;
  const int k = chooser->value;
  // Checked before anything changes: with 3 vehicles, a row of 3 or -1 leaves the camera, the
  // vehicles and the rolling flag as they were.
  if (k < 0 || k >= static_cast<int>(vehicles.size())) {
    rt::LogError("CrossPlatformControl on " + gameObject().name + ": the chooser's row " + std::to_string(k) +
                 " names no vehicle (there are " + std::to_string(vehicles.size()) + "); nothing is switched");
    return;
  }
  rollingReported_ = false;
  // The camera turns to the new vehicle before the vehicles are switched on and off.
  if (VehicleSwitch* s = vehicleSwitch.Get()) s->SwitchVehicle(vehicles[static_cast<size_t>(k)].Get());
  for (size_t i = 0; i < vehicles.size(); ++i) {
    if (Vehicle* v = vehicles[i].Get()) v->gameObject().SetActive(static_cast<int>(i) == k);
  }
}

}  // namespace game
