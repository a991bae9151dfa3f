#pragma once
// Driver links a rider to the vehicle it sits on and leans the rider against the vehicle's
// roll. It is abstract: a concrete rider (QuadDriver) adds what its vehicle needs.
//
// The rider object sits inside the vehicle's hierarchy, below the object carrying the
// VehicleUserController and the Vehicle, next to its animator; its CrashChecker lies in its
// own hierarchy and its ragdoll (driverPhysics) beside it. On creation the Driver finds the
// controller, the vehicle and its steering among its parents (and switches itself off when
// the vehicle or its steering is missing), keeps the ragdoll from colliding with the body and
// the crash checker, and starts the rider animated.
//
// Every fixed step, while the driving controller is on and the vehicle is upright and not
// sliding, the lean `angleOfRoll` follows the vehicle's roll the other way, at most
// deltaAngleOfRoll, and turns the rider object about its local z axis. Only the fixed step
// writes the lean.

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace rt {
class Animator;
class Rigidbody;
}  // namespace rt

namespace game {

class DriverPhysics;
class Steering;
class Vehicle;
class VehicleUserController;

class Driver : public rt::Behaviour {
  RT_COMPONENT(Driver, rt::Behaviour)
 public:
  static constexpr float kUprightFrom = 0.2f;     // up·world up below this: on its side or upside down
  static constexpr float kSlideAboveMPS = 2.5f;   // faster than this the slide test applies (m/s)
  static constexpr float kSlideAlignment = 0.2f;  // velocity·forward below this: sliding or reversing
  static constexpr float kLeanRate = 3;           // the lean follows its target at 3 × step per step

  rt::Ref<DriverPhysics> driverPhysics;                 // the rider's physics
  rt::Ref<VehicleUserController> vehicleController;     // found among the parents on creation
  rt::Ref<Steering> steering;                           // the vehicle's steering
  rt::Ref<Vehicle> vehicle;                             // the vehicle body
  rt::Ref<rt::Transform> driverIK;                      // not read
  rt::Ref<rt::Transform> driver;                        // not read
  rt::Ref<rt::Animator> animator;                       // own animator, on creation
  float deltaAngleOfRoll = 5;                           // largest lean (degrees)
  float angleOfRollDirection = 1;                       // sign and scale of the lean
  float angleOfRoll = 0;                                // current lean about local z (degrees)
  rt::Ref<rt::Transform> Player;                        // the controller's vehicle object

  ~Driver() override = 0;

  // Called as a crash begins; the rider stays animated through a crash, so it does nothing.
  void ActivatePhysics() {}

  void Awake() override;
  void FixedUpdate() override;

 protected:
  // The lean step (above).
  void Lean();
  // The controller is there and on.
  bool Controlled() const;
  // Faster than kSlideAboveMPS and not moving along the vehicle's forward direction.
  bool Sliding(const rt::Rigidbody& body) const;
};

}  // namespace game
