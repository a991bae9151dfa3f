#pragma once
// Vehicle is the body of a physically simulated wheeled vehicle, on the vehicle's root
// object together with its rigid body and its driving controller.
//
// It owns the one drive quantity all wheels share: the commanded rolling speed `velocityMPS`
// (m/s, + forwards, within ±parameters.maxVelocityMPS). The driving controller calls one
// drive command and one steering command per fixed step; each drive command changes
// `velocityMPS` and writes the result into the wheels that drive or brake, and each wheel
// hands it to its axle motor in its own fixed step. Independently, while the controller is
// enabled, the body stabilises itself every fixed step: it pushes against sideways sliding,
// damps rolling and yawing, and holds still when braked at a standstill. Its steering,
// absorbers and wheels are switched on and off with it, and late in every frame it raises
// OnUpdade, on which the wheels hanging directly on it place their visuals.
//
// A wheel whose `steering` is set is a steered (front) wheel; any other is a rear wheel.
// Directions are the vehicle object's (world space); forces N, torques N·m, spins rad/s.
// Vehicle is abstract: a concrete vehicle supplies its absorbers' set-up (QuadBike).

#include "platform/core/Component.h"
#include "platform/core/Notification.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "vehicle/Steering.h"
#include "vehicle/VehicleUserController.h"
#include "vehicle/Wheel.h"

#include <vector>

namespace game {

class Vehicle : public rt::Behaviour {
  RT_COMPONENT(Vehicle, rt::Behaviour)
 public:
  // Enabled before its wheels, so that their own spin caps win over the body's blanket one.
  static constexpr int kExecutionOrder = -10;
  static constexpr float kMaxAngularVelocity = 50;      // spin cap of every body on enabling (rad/s)
  static constexpr float kStabiliseAboveSpeed = 2.5f;   // anti-slide works above this (m/s)
  static constexpr float kOpposingThrottleFactor = 10;  // throttle against the rolling direction
  static constexpr float kDampedSpinLimit = 50;         // roll and yaw rates clamp (rad/s)
  static constexpr float kParkBelowSpeed = 0.5f;        // a braked body slower than this holds still (m/s)
  static constexpr float kBrakeHeld = 0.1f;             // brake input the controller acts on (0..1)
  static constexpr float kParkingGrip = 0.9f;           // slope pull the parked brakes bear, per unit of weight

  // Drive configuration.
  struct Parameters {
    float maxVelocityMPS = 0;  // top rolling speed forwards and in reverse (m/s)
    float acceleration = 0;    // rate commands change velocityMPS (m/s² per unit of command)
    float horsepower = 0;      // total drive power, shared among the driven wheels (hp)
    float mass = 0;            // vehicle mass for set-up (kg); not applied during play

    friend bool operator==(const Parameters&, const Parameters&) = default;

    RT_RECORD(Parameters) {
      RT_FIELD(maxVelocityMPS);
      RT_FIELD(acceleration);
      RT_FIELD(horsepower);
      RT_FIELD(mass);
    }
  };

  // Set-up tool switch; no effect during play.
  static inline bool createInEditorWindow = false;

  bool initialized = false;             // set-up flag; not read during play
  rt::Ref<rt::Rigidbody> body;          // the body's rigid body
  rt::Ref<rt::Collider> bodyCollider;   // the body's collider
  rt::Ref<rt::Transform> centerOfMass;  // its local position becomes the body's centre of mass
  Parameters parameters;
  Parameters oldParameters;  // the parameters SetWheels last shared out
  // Raised late in every frame; wheels hanging directly on the body subscribe.
  rt::Notification<> OnUpdade;
  rt::Ref<VehicleUserController> vehicleController;  // on the same object; found when enabled
  Steering::Parameters steeringParameter;            // what SetSteering pushes into `steering`
  std::vector<Wheel::Parameters> wheelsParameters;   // entry i belongs to wheels[i]
  rt::Ref<Steering> steering;
  std::vector<rt::Ref<Wheel>> wheels;  // in a fixed order
  float velocityMPS = 0;               // commanded rolling speed (m/s, + forwards); run time
  float brakeVelocityMPS = 0;          // speed captured when a brake starts, decaying (m/s); run time

  // Commands, once per fixed step from the driving controller.
  // Throttle, `unitSpeed` clamped to -1..1; against the rolling direction it acts ten-fold.
  void Accelerate(float unitSpeed);
  // Unclamped boost (the controller passes 100).
  void ForceAccelerate(float force);
  // Front / rear brake lever, `value01` 0..1.
  void FrontBrake(float value01);
  void BackBrake(float value01);
  // Lets the commanded speed run down (1 % per 0.02 s step).
  void SlowDown();
  // A brake button went down / up.
  void StartBrake(bool isFront);
  void EndBrake(bool isFront);
  void RotateSteering(float unitSpeed);
  void NormalizeSteering();
  // Stop the drive and switch the driving controller off / leave it on.
  void StopControl();
  void ForceStopControl();

  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;
  void LateUpdate() override;

 protected:
  // Set-up, not called during play: shares out the drive parameters and the per-wheel
  // records, and pushes the steering record into the steering.
  void SetWheels();
  void SetSteering();
  virtual void SetAbsorbers() = 0;
  virtual void UpdateAbsorbers() = 0;

 private:
  void OnTrigger(bool isOn);
  void HandSpeedToMotorWheels();
  void StopWheels();
  // Mass of the dynamic bodies at and below `part` that are active now (kg).
  static float DynamicMass(const rt::Transform& part);
};

}  // namespace game
