#pragma once
// VehicleUserController drives one vehicle body. In every fixed step it takes a steering, a
// throttle and three brake/boost values, from the player's input (VehicleInput) or from its
// own chase of a ring of targets (`isAI`), smooths steering and throttle, and issues one
// steering command and one drive command to the body (a chaser near its target also slows
// down). Every command except centring the steering and slowing down is announced on
// OnInput, which the rider listens to.
//
// It also holds the vehicle's health: weapon hits lower it through Damage, and at zero the
// vehicle dies once and for all (Dead): the rider falls off, the body freezes, the mini-map
// marker goes out and a vehicle whose tag contains "Enemy" counts as a kill for the mission.
// A dead controller keeps running its fixed step with full brakes and no steering.
//
// It sits on the vehicle's root object, next to the body and its rigid body, so that hits on
// the vehicle's zones reach it. The smoothed steering command `turn` is read by the body's
// stabiliser and written only here. Crash handling switches the controller off and on;
// while it is off its fixed step does not run.

#include "platform/core/Component.h"
#include "platform/core/Notification.h"
#include "platform/core/Transform.h"
#include "vehicle/VehiclesInputType.h"

#include <string_view>
#include <vector>

namespace game {

class Vehicle;

class VehicleUserController : public rt::Behaviour {
  RT_COMPONENT(VehicleUserController, rt::Behaviour)
 public:
  static constexpr float kSmoothingRate = 10;      // turn and speed follow their input at 10 × step per step
  static constexpr float kCommandDeadZone = 0.1f;  // smaller commands count as none
  static constexpr float kBoostForce = 100;        // what a held boost hands to ForceAccelerate
  static constexpr float kSlowDownFromM = 10;      // a chaser slows down nearer than this to its target (m)
  static constexpr float kSwitchTargetM = 5;       // and takes the next target nearer than this (m)

  rt::Ref<Vehicle> vehicle;  // the body driven
  bool isMain = true;        // reads the input (or chases) in its fixed step
  // Announces each command issued, with the kind of input it stands for.
  rt::Notification<VehiclesInputType> OnInput;
  float turnK = 0.3f;  // steering authority left at top speed (fraction of full)
  bool isDead = false;

  // Editor group "Health and Damage Properties".
  float health = 100;                // hit points
  bool isAI = false;                 // computer-driven; cleared on death
  rt::Ref<rt::GameObject> WayPoint;  // its direct children are appended to TargetsForAI on creation

  // Editor group "Lists and Arrays to sort out the targets for AI".
  std::vector<rt::Ref<rt::Transform>> TargetsForAI;  // chase targets in order, a ring
  rt::Ref<rt::Component> driverPhysics;              // the rider's physics (a DriverPhysicsHooks), found on creation
  rt::Ref<rt::Transform> CurrentTarget;              // the target being chased
  int LevelNumber = 0;                               // the digits of the parent object's name, on creation

  float horizontal = 0;                 // steering input (-1..1); mirrored from the player's steering
  float vertical = 0;                   // throttle input (-1..1)
  float turn() const { return turn_; }  // smoothed steering command (-1..1)
  float speed = 0;                      // smoothed throttle command (-1..1)
  float frontBrake = 0;                 // front brake input (0..1)
  float backBrake = 0;                  // rear brake input (0..1)
  float forceAccelerate = 0;            // boost input (0..1)
  rt::Vec3 pos{0, 0, 0};                // own position at the last chase update (m, world)
  rt::Vec3 dir{0, 0, 0};                // unit direction to CurrentTarget at the last chase update (world)

 private:
  bool checkAgainOnce = true;  // the death handling has not run yet

 public:
  // Editor hint "Death Event".
  bool useDeathEvent = false;              // on death, activate ObjectToEnable
  rt::Ref<rt::GameObject> ObjectToEnable;  // activated on death when useDeathEvent is set

  void SetVehicle(Vehicle* newVehicle);
  // Stops the drive and leaves the controller on (crash handling).
  void StopControl();
  // Takes `DamageAmount` hit points; at zero or below the vehicle dies.
  void Damage(float DamageAmount);
  // The death handling; runs once.
  void Dead();

  void Awake() override;
  void OnDestroy() override;
  void FixedUpdate() override;

 protected:
  // Only the fixed step writes the smoothed command; tests open this to stand in for it.
  void SetTurn(float value) { turn_ = value; }

 private:
  void ChaseTarget();
  void SwitchTarget(int index);
  int TargetIndex() const;
  void Announce(VehiclesInputType inputType);
  void OnStartBreak(bool isFront);
  void OnEndBreak(bool isFront);

  float turn_ = 0;
};

// Sends weapon hits on vehicles' hit zones to their controllers (once per engine; the first
// controller to wake does it).
void RouteHitsToVehicles();

}  // namespace game
