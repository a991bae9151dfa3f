#include "vehicle/VehicleInput.h"

#include "platform/core/Engine.h"
#include "platform/input/Input.h"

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

VehicleInput::FrameKeys VehicleInput::ReadKeys() {
  // Every button of the kit reads the same keys in a frame: they are read once.
  static thread_local FrameKeys keys;
  const rt::Engine& engine = rt::Engine::Current();
  if (keys.engine == engine.Serial() && keys.frame == engine.FrameCount()) return keys;
  keys.engine = engine.Serial();
  keys.frame = engine.FrameCount();
  keys.brake = rt::Input::GetKeyDown(rt::Key::F)   ? BrakeChange::FrontDown
               : rt::Input::GetKeyDown(rt::Key::B) ? BrakeChange::BackDown
               : rt::Input::GetKeyUp(rt::Key::F)   ? BrakeChange::FrontUp
               : rt::Input::GetKeyUp(rt::Key::B)   ? BrakeChange::BackUp
                                                   : BrakeChange::None;
  keys.now = {rt::Input::GetAxis(rt::Axis::Vertical), rt::Input::GetAxis(rt::Axis::Horizontal),
              rt::Input::GetKey(rt::Key::F) ? 1.0f : 0.0f, rt::Input::GetKey(rt::Key::B) ? 1.0f : 0.0f,
              rt::Input::GetKey(rt::Key::E) ? 1.0f : 0.0f};
  return keys;
}

void VehicleInput::Update() {
  // On phones the buttons are the only input.
  Session& session = Session::Current();
  if (session.isMobile) return;

  // One brake announcement per frame at most: a front-brake change hides a rear one.
  const FrameKeys keys = ReadKeys();
  if (keys.brake != BrakeChange::None) {
    const bool down = keys.brake == BrakeChange::FrontDown || keys.brake == BrakeChange::BackDown;
    const bool front = keys.brake == BrakeChange::FrontDown || keys.brake == BrakeChange::FrontUp;
    Announce(down ? StartBreak() : EndBreak(), front);
  }

  // Keys and on-screen buttons share the values: the keys write one while they drive it and
  // once more as they come to rest, so idle keys leave a held button's value standing.
  const KeyReading now = keys.now;
  auto drive = [](float& value, float reading, float before) {
    if (reading != 0 || before != 0) value = reading;
  };
  drive(session.gas, now.gas, keys_.gas);
  drive(session.steering, now.steering, keys_.steering);
  drive(session.frontBrake, now.frontBrake, keys_.frontBrake);
  drive(session.backBrake, now.backBrake, keys_.backBrake);
  drive(session.forceAccelerate, now.forceAccelerate, keys_.forceAccelerate);
  keys_ = now;
}

void VehicleInput::OnDisable() {
  // What this instance's keys drove comes to rest with it; values the keys left alone (a
  // held button's) stay.
  Session& session = Session::Current();
  auto rest = [](float& value, float drove) {
    if (drove != 0) value = 0;
  };
  rest(session.gas, keys_.gas);
  rest(session.steering, keys_.steering);
  rest(session.frontBrake, keys_.frontBrake);
  rest(session.backBrake, keys_.backBrake);
  rest(session.forceAccelerate, keys_.forceAccelerate);
  keys_ = {};
}

}  // namespace game
