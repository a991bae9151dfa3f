#include "vehicle/VehicleInput.h"

#include "platform/input/Input.h"
#include "vehicle/CrossPlatformControl.h"

namespace game {

RT_REGISTER(VehicleInput) {
  RT_FIELD(inputType);
}

void VehicleInput::Announce(rt::Notification<bool>& notification, bool isFront) {
  if (!notification.Empty()) notification.Raise(isFront);
}

void VehicleInput::OnPointerDown(const rt::PointerEvent&) {
  switch (inputType) {
    case VehiclesInputType::Gas:
      gas() = 1;
      break;
    case VehiclesInputType::BackGas:
      gas() = -1;
      break;
    case VehiclesInputType::FrontBrake:
      frontBrake() = 1;
      Announce(StartBreak(), true);
      break;
    case VehiclesInputType::BackBrake:
      backBrake() = 1;
      Announce(StartBreak(), false);
      break;
    case VehiclesInputType::LeftSteering:
      steering() = -1;
      break;
    case VehiclesInputType::RightSteering:
      steering() = 1;
      break;
    case VehiclesInputType::ForceAccelerate:
      forceAccelerate() = 1;
      break;
  }
}

void VehicleInput::OnPointerUp(const rt::PointerEvent&) {
  switch (inputType) {
    case VehiclesInputType::Gas:
    case VehiclesInputType::BackGas:
      gas() = 0;
      break;
    case VehiclesInputType::FrontBrake:
      frontBrake() = 0;
      Announce(EndBreak(), true);
      break;
    case VehiclesInputType::BackBrake:
      backBrake() = 0;
      Announce(EndBreak(), false);
      break;
    case VehiclesInputType::LeftSteering:
    case VehiclesInputType::RightSteering:
      steering() = 0;
      break;
    case VehiclesInputType::ForceAccelerate:
      forceAccelerate() = 0;
      break;
  }
}

void VehicleInput::Update() {
  // On phones the buttons are the only input; elsewhere the keyboard overrides them.
  if (CrossPlatformControl::isMobile()) return;

  // One brake announcement per frame at most: a front-brake change hides a rear one.
  if (rt::Input::GetKeyDown(rt::Key::F))
    Announce(StartBreak(), true);
  else if (rt::Input::GetKeyDown(rt::Key::B))
    Announce(StartBreak(), false);
  else if (rt::Input::GetKeyUp(rt::Key::F))
    Announce(EndBreak(), true);
  else if (rt::Input::GetKeyUp(rt::Key::B))
    Announce(EndBreak(), false);

  Session& session = Session::Current();
  session.gas = rt::Input::GetAxis(rt::Axis::Vertical);
  session.steering = rt::Input::GetAxis(rt::Axis::Horizontal);
  session.frontBrake = rt::Input::GetKey(rt::Key::F) ? 1.0f : 0.0f;
  session.backBrake = rt::Input::GetKey(rt::Key::B) ? 1.0f : 0.0f;
  session.forceAccelerate = rt::Input::GetKey(rt::Key::E) ? 1.0f : 0.0f;
}

}  // namespace game
