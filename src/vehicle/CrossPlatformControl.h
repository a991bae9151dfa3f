#pragma once
// CrossPlatformControl::isMobile says whether the game shows its touch controls instead of
// reading the keyboard. It is process-wide and false until the vehicle selection sets it on
// creation (from rt::Application::IsMobilePlatform()); VehicleInput reads it every frame.
//
// Only the flag is here so far: the vehicle-selection work completes this class with its
// component and the code that sets the flag.

namespace game {

class CrossPlatformControl {
 public:
  static inline bool isMobile = false;  // touch controls instead of keys and axes
};

}  // namespace game
