#pragma once
// A computer driver for a car: drives its object along a route of waypoints while its
// driving switch (`isDriving`) is on, and brakes to a stop and holds there once it is off.
//
// It is a kinematic follower, not a wheeled vehicle: every fixed step it steers for a point
// `lookAheadM` further along the route (on the leg being driven, or round the next corner),
// turning the car's heading towards it at a bounded rate, speeds up or brakes at bounded rates,
// and moves the car along its heading on the ground plane, at the car's own height. A car
// the missions hand to the computer only has to keep to the road the level designer drew,
// shove aside what it runs into and stop when told; a kinematic body does all three on every
// run alike, where wheels on the physics would need tuning per car, could tip or stall on a
// barrel and would reach the bomb at a different moment each time the route changed.
//
// When the object carries a kinematic Rigidbody the driver moves it with MovePosition and
// MoveRotation, so it pushes the dynamic bodies it meets; otherwise it writes the Transform.
// The waypoints are the direct children of `route`, in order, read when the driver starts.
// Only the fixed step writes the car's placement; the switch may be written at any time.

#include "platform/core/Engine.h"

#include <vector>

namespace rt {

class CarDriver : public Behaviour {
  RT_COMPONENT(CarDriver, Behaviour)
 public:
  Ref<Transform> route;           // its direct children are the waypoints, in order
  bool isDriving = true;          // the driving switch: off brakes to a stop and holds
  bool loop = false;              // after the last waypoint drive on to the first; else stop at the last
  float topSpeedMPS = 8;          // cruising speed (m/s)
  float accelerationMPS2 = 2.5f;  // speeding up (m/s²)
  float brakingMPS2 = 8;          // slowing down when switched off or at the end (m/s²)
  float turnRateDPS = 60;         // fastest change of heading (degrees/s)
  float reachedM = 2;             // a waypoint this near, on the ground plane, counts as reached (m)
  float lookAheadM = 6;           // steers for the point this far ahead along the route (m)

  // Current speed along the heading (m/s, >= 0).
  float SpeedMPS() const { return speed_; }
  // Index of the waypoint driven to; the count of waypoints once the end was reached.
  int TargetIndex() const { return target_; }
  int WaypointCount() const { return static_cast<int>(waypoints_.size()); }
  // The last waypoint of an open route was reached.
  bool Finished() const { return !loop && target_ >= WaypointCount(); }

  void Start() override;
  void FixedUpdate() override;

 private:
  // The waypoint after `index` on the route, or null past the end of an open one.
  Transform* After(int index) const;

  std::vector<Ref<Transform>> waypoints_;
  Vec3 legStart_{0, 0, 0};  // where the leg towards the target began (m, world)
  int target_ = 0;
  float speed_ = 0;  // m/s
};

}  // namespace rt
