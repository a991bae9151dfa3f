/*
 * Each fixed step passes the waypoints already reached, picks a point to steer for, then changes
 * speed and heading within their limits and moves the car. Progress is measured along a straight
 * leg from legStart_ to the target waypoint, with height ignored. Start must run first, as it
 * fills the waypoint list and begins the first leg at the car's position.
 */
#include "platform/driving/CarDriver.h"

#include "platform/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

namespace rt {

RT_REGISTER(CarDriver) {
  RT_FIELD(route);
  RT_FIELD(isDriving);
  RT_FIELD(loop);
  RT_FIELD(topSpeedMPS);
  RT_FIELD(accelerationMPS2);
  RT_FIELD(brakingMPS2);
  RT_FIELD(turnRateDPS);
  RT_FIELD(reachedM);
  RT_FIELD(lookAheadM);
}

namespace {
// Heading about y of a direction on the ground plane (degrees, 0 along +z, 90 along +x).
float HeadingOf(Vec3 direction) { return std::atan2(direction.x, direction.z) * kRad2Deg; }
}  // namespace

Transform* CarDriver::After(int index) const {
  int next = index + 1;
  if (next >= WaypointCount()) {
    if (!loop) return nullptr;
    next = 0;
  }
  return waypoints_[static_cast<size_t>(next)].Get();
}

void CarDriver::Start() {
  waypoints_.clear();
  if (route) {
    for (Transform* point : route->Children()) waypoints_.emplace_back(point);
  }
  target_ = 0;
  speed_ = 0;
  legStart_ = transform().Position();
}

void CarDriver::FixedUpdate() {
  const float dt = Time::FixedDeltaTime();
  Transform& car = transform();
  Vec3 position = car.Position();
  float heading = HeadingOf(car.Forward());

  // Legs driven to their end (or to a destroyed waypoint) are passed before steering.
  Transform* goal = nullptr;
  Vec3 legDir = vec::kZero;
  float legLength = 0, along = 0;
  // At most one pass per waypoint, so a loop whose points are all within reach still ends, with no
  // goal, and the car brakes.
  for (int passed = 0; passed < WaypointCount() && !Finished(); ++passed) {
    if (loop) target_ %= WaypointCount();
    Transform* point = waypoints_[static_cast<size_t>(target_)].Get();
    if (point) {
      Vec3 leg = point->Position() - legStart_;
      leg.y = 0;
      legLength = Magnitude(leg);
      legDir = legLength > 0 ? leg / legLength : vec::kZero;
      Vec3 offset = position - legStart_;
      offset.y = 0;
      along = Dot(offset, legDir);
      Vec3 toPoint = point->Position() - position;
      toPoint.y = 0;
      // The first test also passes a waypoint the car went by at a distance: on a 20 m leg with
      // reachedM 2, it counts from 18 m along.
      if (along < legLength - reachedM && Magnitude(toPoint) > reachedM) {
        goal = point;
        break;
      }
      // Starts from the waypoint, not the car, so the car is steered back to the drawn line. A
      // destroyed waypoint leaves the start as it was.
      legStart_ = point->Position();
    }
    ++target_;
  }
  if (loop && WaypointCount() > 0) target_ %= WaypointCount();

  const bool driving = isDriving && goal != nullptr;
  speed_ = driving ? MoveTowards(speed_, topSpeedMPS, accelerationMPS2 * dt) : MoveTowards(speed_, 0, brakingMPS2 * dt);
  if (driving) {
    // The point to steer for: ahead on this leg, or that far round the corner onto the next.
    Vec3 aim = legStart_ + legDir * (std::max(along, 0.0f) + lookAheadM);
    // With a 20 m leg, 17 m driven and 6 m of look-ahead, the aim lies 3 m down the next leg.
    const float overrun = std::max(along, 0.0f) + lookAheadM - legLength;
    if (overrun > 0) {
      aim = goal->Position();
      if (Transform* next = After(target_)) {
        Vec3 nextLeg = next->Position() - goal->Position();
        nextLeg.y = 0;
        aim += Normalized(nextLeg) * std::min(overrun, Magnitude(nextLeg));
      }
    }
    Vec3 toAim = aim - position;
    toAim.y = 0;
    // The turn takes the shorter way round; 60 degrees/s allows 1.2 degrees in a 0.02 s step.
    heading += Clamp(DeltaAngle(heading, HeadingOf(toAim)), -turnRateDPS * dt, turnRateDPS * dt);
  }
  if (speed_ <= 0 && !driving) return;

  const Quat rotation = Euler(0, heading, 0);
  position += rotation * vec::kForward * (speed_ * dt);
  if (Rigidbody* body = GetComponent<Rigidbody>(); body && body->isKinematic() && body->IsActiveAndEnabled()) {
    body->MovePosition(position);
    body->MoveRotation(rotation);
  } else {
    car.SetPositionAndRotation(position, rotation);
  }
}

}  // namespace rt
