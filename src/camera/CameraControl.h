#pragma once
// CameraControl moves its own object (which carries the Camera) to watch a vehicle, late in
// every frame, after the vehicles have moved. It owns nothing but its smoothing state; the
// vehicle selection (VehicleSwitch) and the C key (CrossPlatformControl) set `target` and
// `isFollow` directly. While `target` is missing it does nothing at all.
//
// Follow mode trails the target from `zDistance` behind and `yDistance` above it: the
// target's position is smoothed at 5 per second, its heading at `rotationDamping`, the
// camera's height at `yDamping`, and the camera turns towards the target at
// `rotationDamping`. The smoothed state starts at zero, so the first frames glide in from
// near the world origin, and it carries over mode and target changes.
//
// Orbit mode sits `distance` from the target at world yaw `x` and pitch `y` (degrees; yaw 0
// and pitch 0 put it behind the target along world -z looking along +z, a positive pitch
// raises it and tilts the view down, a growing yaw turns the view clockwise seen from
// above). Dragging the pointer over the camera's picture turns it by `maxSpeed` degrees per
// pixel; the pitch stays within [yMin, yMax], the yaw is never wrapped. The "Mouse
// ScrollWheel" axis zooms, within [minDistance, maxDistance]: the distance changes by -300 m
// per second per unit of the axis, so one wheel notch (0.1) in a 1/60 s frame brings the
// camera 0.5 m closer. Holding Space freezes the orbiting camera, zoom included. The mode is chosen before the first frame: follow on a phone, orbit elsewhere.
// All interpolation factors are clamped to 0..1. No allocation in a frame.

#include "platform/core/Engine.h"

namespace game {

class CameraControl : public rt::Behaviour {
  RT_COMPONENT(CameraControl, rt::Behaviour)
 public:
  // After everything else of the late phase has placed the vehicles' parts.
  static constexpr int kExecutionOrder = 100;
  static constexpr float kTargetSmoothing = 5;  // follow: rate the watched position is caught up (1/s)
  static constexpr float kZoomPerAxis = -300;   // orbit: distance change per unit of scroll axis (m/s)

  rt::Ref<rt::Transform> target;  // the point watched, normally a vehicle's "CameraTarget"
  float distance = 10;            // orbit radius (m)
  float minDistance = 1.5f;       // smallest orbit radius (m)
  float maxDistance = 15;         // largest orbit radius (m)
  float maxSpeed = 0.3f;          // orbit turn per pixel of pointer movement (degrees)
  float yMin = 0;                 // lowest orbit pitch (degrees)
  float yMax = 80;                // highest orbit pitch (degrees)
  float x = 0;                    // orbit yaw (degrees)
  float y = 0;                    // orbit pitch (degrees)
  bool control = true;            // Space was up at the last orbit step
  float touchStartDistance = 0;   // kept for scenes that name it
  rt::Vec2 touchStartPosition{0, 0};
  rt::Vec2 touchSpeed{0, 0};
  bool isFollow = false;          // true: follow mode; false: orbit mode (not saved with the scene)
  float zDistance = 5;            // follow: distance behind the target (m)
  float yDistance = 2;            // follow: height above the target (m)
  rt::Vec3 zDisplacement{0, 0, 0};  // follow: smoothed offset from target to camera, pointing forward (m)
  rt::Vec3 yDisplacement{0, 0, 0};  // follow: smoothed vertical part of the camera position (m)
  rt::Vec3 targetPosition{0, 0, 0}; // follow: smoothed target position (world, m)
  float rotationDamping = 2;      // follow: heading and turning smoothing rate (1/s)
  float yDamping = 1;             // follow: height smoothing rate (1/s)
  rt::Quat lookRotation{1, 0, 0, 0};  // follow: looks from the camera to the target

  void Start() override;
  void LateUpdate() override;

 private:
  void Follow(const rt::Transform& watched, float dt);
  void Orbit(const rt::Transform& watched, float dt);
};

}  // namespace game
