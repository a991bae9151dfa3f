/*
 * Ties a rider to its vehicle and tilts it against the vehicle's roll. Awake resolves the links
 * and readies the ragdoll; each fixed step then runs Lean, which reads those links and moves the
 * stored angle a little towards its target. When the controller is off or the vehicle is tipped or
 * sliding, the step leaves that angle untouched.
 */
#include "rider/Driver.h"

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/Physics.h"
#include "rider/CrashChecker.h"
#include "rider/DriverPhysics.h"
#include "vehicle/Steering.h"
#include "vehicle/Vehicle.h"
#include "vehicle/VehicleUserController.h"

#include <cmath>

namespace game {

RT_REGISTER(Driver) {
  RT_FIELD(driverPhysics);
  RT_FIELD(deltaAngleOfRoll);
  RT_FIELD(angleOfRollDirection);
  RT_OP(ActivatePhysics);
}

Driver::~Driver() = default;

void Driver::Awake() {
  // Set ahead of the ragdoll calls below, which settle the pose through the Driver's animator.
  animator = GetComponent<rt::Animator>();
  VehicleUserController* controller = gameObject().GetComponentInParent<VehicleUserController>();
  Vehicle* body = controller ? controller->vehicle.Get() : nullptr;
  if (body) Player = &body->transform();
  vehicle = body;
  Steering* found = body ? body->gameObject().GetComponentInChildren<Steering>(true) : nullptr;
  if (!body || !found) {
    // Leaves before vehicleController is set, so Controlled() stays false.
    SetEnabled(false);
    return;
  }
  steering = found;
  vehicleController = controller;

  // The ragdoll rides inside the body's collider and around the crash checker: it must
  // touch neither.
  Vehicle* carrier = gameObject().GetComponentInParent<Vehicle>();
  rt::Collider* bodyCollider = carrier ? carrier->bodyCollider.Get() : nullptr;
  CrashChecker* crashChecker = gameObject().GetComponentInChildren<CrashChecker>(true);
  rt::Collider* checker = crashChecker ? crashChecker->GetComponent<rt::Collider>() : nullptr;
  DriverPhysics* physics = driverPhysics.Get();
  if (physics) {
    for (rt::Collider* part : physics->gameObject().GetComponentsInChildren<rt::Collider>(true)) {
      if (bodyCollider) rt::Physics::IgnoreCollision(*part, *bodyCollider);
      if (checker) rt::Physics::IgnoreCollision(*part, *checker);
    }
    // Must precede SetActive, which works on the lists gathered here.
    physics->OnAwake();
    physics->SetActive(false, false);
  }
  rt::Log("Driver Awake Called");
}

void Driver::FixedUpdate() {
  Lean();
}

bool Driver::Controlled() const {
  const VehicleUserController* controller = vehicleController.Get();
  return controller && controller->IsEnabled();
}

bool Driver::Sliding(const rt::Rigidbody& body) const {
  const rt::Vec3 velocity = body.Velocity();
  const float speed = rt::Magnitude(velocity);
  // The speed test comes first and also keeps the division away from zero. Alignment is the cosine
  // of the angle to forward, so 0.2 is about 78 degrees. Player must be set; Lean checks it.
  return speed > kSlideAboveMPS && rt::Dot(velocity / speed, Player->Forward()) < kSlideAlignment;
}

void Driver::Lean() {
  const Vehicle* v = vehicle.Get();
  const rt::Rigidbody* body = v ? v->body.Get() : nullptr;
  if (!Controlled() || !body || !Player) return;
  // On its side, upside down or sliding, the rider holds the lean it had.
  if (rt::Dot(Player->Up(), rt::vec::kUp) < kUprightFrom) return;
  if (Sliding(*body)) return;
  // Against the roll: the lower the right side, the more the rider leans left, within limits.
  const float roll = rt::Dot(Player->Right(), rt::vec::kUp);
  // With the right side 3 degrees low, roll is about -0.052 and the target 4.7 degrees; the
  // default limit of 5 is met just past 3 degrees.
  const float target = rt::Clamp(angleOfRollDirection * -90 * roll, -deltaAngleOfRoll, deltaAngleOfRoll);
  // With a 0.02 s step this closes 0.06 of the remaining gap.
  angleOfRoll = rt::Lerp(angleOfRoll, target, rt::Time::FixedDeltaTime() * kLeanRate);
  transform().SetLocalRotation(rt::Euler(0, 0, angleOfRoll));
}

}  // namespace game
