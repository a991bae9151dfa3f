#pragma once
// VehicleInput is the player's driving input. Each instance sits on one on-screen button and
// stands for one kind of input (`inputType`): the pointer going down and up on the button
// sets or clears that input. Off mobile platforms (CrossPlatformControl::isMobile false)
// every active instance also reads the keyboard through rt::Input in every frame: the
// "Vertical" and "Horizontal" axes, F (front brake), B (rear brake) and E (boost).
//
// The input values and the two brake notifications are process-wide: every driving
// controller in the scene sees the same player input, and the values survive scene loads.
// Values written in a frame are read by the next fixed step. StartBreak / EndBreak carry
// `isFront` (true for the front brake) and are raised only when someone listens. With several
// instances each key change is announced once per instance.

#include "platform/core/Component.h"
#include "platform/core/Notification.h"
#include "platform/ui/PointerHandler.h"
#include "vehicle/VehiclesInputType.h"

#include <functional>

namespace game {

class VehicleInput : public rt::Behaviour, public rt::PointerHandler {
  RT_COMPONENT(VehicleInput, rt::Behaviour)
 public:
  VehiclesInputType inputType = VehiclesInputType::Gas;  // what this button stands for

  // Process-wide input values.
  static inline float gas = 0;              // throttle, -1 (reverse) .. 1 (forwards)
  static inline float frontBrake = 0;       // 0 or 1
  static inline float backBrake = 0;        // 0 or 1
  static inline float steering = 0;         // -1 (left) .. 1 (right)
  static inline float forceAccelerate = 0;  // boost, 0 or 1

  // A brake button or key went down / up; the argument is `isFront`.
  static inline rt::Notification<bool> StartBreak;
  static inline rt::Notification<bool> EndBreak;

  void OnPointerDown(const rt::PointerEvent& event) override;
  void OnPointerUp(const rt::PointerEvent& event) override;
  void Update() override;

 private:
  static void Announce(rt::Notification<bool>& notification, bool isFront);
};

}  // namespace game
