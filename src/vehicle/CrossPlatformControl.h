#pragma once
// CrossPlatformControl::isMobile says whether the game shows its touch controls instead of
// reading the keyboard. It lives in the run's session and is false until the vehicle
// selection sets it on
// creation (from rt::Application::IsMobilePlatform()); VehicleInput reads it every frame.
//
// Only the flag is here so far: the vehicle-selection work completes this class with its
// component and the code that sets the flag.

#include "session/Session.h"

namespace game {

class CrossPlatformControl {
 public:
  // Touch controls instead of keys and axes.
  static bool& isMobile() { return Session::Current().isMobile; }
};

}  // namespace game
