#pragma once
// VehicleInput is the player's driving input. Each instance sits on one on-screen button and
// stands for one kind of input (`inputType`): the pointer going down and up on the button
// sets or clears that input. Off mobile platforms (CrossPlatformControl::isMobile false)
// every active instance also reads the keyboard through rt::Input in every frame: the
// "Vertical" and "Horizontal" axes, F (front brake), B (rear brake) and E (boost). A key
// writes its value while it drives it and as it comes to rest, so on a desktop the keys and
// the buttons both drive; a key let go leaves its value at rest even if a button for it is
// still held. An instance switched off (the riding controls going as the rider gets off)
// brings the values its keys were driving to rest, as if the keys were let go, so a bike
// left behind does not ride on by itself.
//
// The input values and the two brake notifications live in the run's session: every
// driving controller in the scene sees the same player input, and the values survive scene
// loads.
// Values written in a frame are read by the next fixed step. StartBreak / EndBreak carry
// `isFront` (true for the front brake) and are raised only when someone listens. With several
// instances each key change is announced once per instance.

#include "platform/core/Component.h"
#include "platform/core/Notification.h"
#include "platform/ui/PointerHandler.h"
#include "session/Session.h"
#include "vehicle/VehiclesInputType.h"

#include <cstdint>
#include <functional>

namespace game {

class VehicleInput : public rt::Behaviour, public rt::PointerHandler {
  RT_COMPONENT(VehicleInput, rt::Behaviour)
 public:
  VehiclesInputType inputType = VehiclesInputType::Gas;  // what this button stands for

  // The run's input values (see Session for their ranges).
  static float& gas() { return Session::Current().gas; }
  static float& frontBrake() { return Session::Current().frontBrake; }
  static float& backBrake() { return Session::Current().backBrake; }
  static float& steering() { return Session::Current().steering; }
  static float& forceAccelerate() { return Session::Current().forceAccelerate; }

  // A brake button or key went down / up; the argument is `isFront`.
  static rt::Notification<bool>& StartBreak() { return Session::Current().StartBreak; }
  static rt::Notification<bool>& EndBreak() { return Session::Current().EndBreak; }

  void OnPointerDown(const rt::PointerEvent& event) override;
  void OnPointerUp(const rt::PointerEvent& event) override;
  void Update() override;
  void OnDisable() override;

 private:
  // What this instance read from the keys in the last frame.
  struct KeyReading {
    float gas = 0, steering = 0, frontBrake = 0, backBrake = 0, forceAccelerate = 0;
  };
  enum class BrakeChange { None, FrontDown, BackDown, FrontUp, BackUp };
  // The keys as this frame has them, shared by every instance.
  struct FrameKeys {
    uint64_t engine = 0;  // Engine::Serial()
    int64_t frame = -1;
    BrakeChange brake = BrakeChange::None;
    KeyReading now;
  };
  static FrameKeys ReadKeys();
  static void Announce(rt::Notification<bool>& notification, bool isFront);
  KeyReading keys_;
};

}  // namespace game
