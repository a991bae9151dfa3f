#pragma once
// A Wheel turns the vehicle body's commanded rolling speed into the motor of the hinge joint
// that carries it, brakes a wheel that is not driven by switching that motor on, turns a
// steered wheel's hub after the steering with a spring-driven second hinge, and, late in the
// frame, places the wheel's pivot on its absorber and spins the visible wheel to match the
// physical one.
//
// Ownership: the scene owns the bodies, colliders and joints; the wheel only writes them.
// The body's commands write `velocityMPS`; the wheel's fixed step hands a changed speed to
// the axle motor and a changed steering angle to the steering joint (each joint is written
// only when its value changes). Power, traction force, rolling radius and the motor are
// recomputed from the current fields on every enabling.
//
// Object arrangement: the Wheel sits on the visible wheel's object, whose parent is the
// wheel's pivot; `absorber` is the object the pivot follows; `body` is the physical wheel
// (a separate object, held by `joint` to the vehicle or to a steered wheel's hub `turnBody`,
// which `turnJoint` holds to the vehicle). Speeds are m/s (+ forwards); joint motor targets
// degrees per second; rigid-body spins radians per second.

#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/Rigidbody.h"
#include "vehicle/Absorber.h"
#include "vehicle/Steering.h"

#include <string>

namespace game {

class Vehicle;

class Wheel : public rt::Behaviour {
  RT_COMPONENT(Wheel, rt::Behaviour)
 public:
  static constexpr float kWattsPerHorsepower = 746;
  // A wheel spinning this slowly or slower (rad/s) is not turned visually.
  static constexpr float kVisibleSpin = 0.9f;

  // The wheel's configuration; during play only useMotor and useBrake are read.
  struct Parameters {
    std::string name;            // name of the wheel object the record belongs to
    bool useMotor = false;       // driven: follows the body's speed under throttle
    bool useBrake = false;       // brakes: follows the body's braked speed under the brakes
    float mass = 0;              // wheel mass for set-up (kg)
    float deltaThickness = 0;    // tyre thickness adjustment for set-up (m)
    float deltaRadius = 0;       // tyre radius adjustment for set-up (m)
    std::string physicMaterial;  // name of the tyre material for set-up; empty: none

    // Equal when the tyre and drive settings are; name and useBrake are not compared.
    friend bool operator==(const Parameters& a, const Parameters& b) {
      return a.deltaThickness == b.deltaThickness && a.deltaRadius == b.deltaRadius && a.useMotor == b.useMotor &&
             a.mass == b.mass && a.physicMaterial == b.physicMaterial;
    }
    friend bool operator!=(const Parameters& a, const Parameters& b) { return !(a == b); }

    RT_RECORD(Parameters) {
      RT_FIELD(name);
      RT_FIELD(useMotor);
      RT_FIELD(useBrake);
      RT_FIELD(mass);
      RT_FIELD(deltaThickness);
      RT_FIELD(deltaRadius);
      RT_FIELD(physicMaterial);
    }
  };

  rt::Ref<rt::Rigidbody> body;           // the physical wheel
  rt::Ref<rt::Rigidbody> turnBody;       // hub of a steered wheel; missing on the others
  rt::Ref<rt::Collider> bodyCollider;    // the physical wheel's collider
  rt::Ref<rt::HingeJoint> joint;         // axle joint; its motor drives and brakes the wheel
  rt::Ref<rt::HingeJoint> turnJoint;     // steering joint of a steered wheel (on the hub)
  rt::Ref<rt::Rigidbody> connectedBody;  // the body the wheel hangs on; missing: no placement
  rt::Ref<Steering> steering;            // set on steered wheels only
  rt::Ref<Absorber> lineralDamper;       // set: a steered pivot is aimed along the steering
  Parameters parameters;
  Parameters oldParameters;                    // set-up only
  Steering::Parameters steeringOldParameters;  // set-up only
  float steeringOldRotation = 0;               // steering angle last handed to turnJoint (degrees); run time
  rt::Ref<rt::Transform> wheelPivot;           // the wheel object's parent; found when enabled
  float radius = 0;                            // rolling radius (m); when enabled
  float maxVelocityMPS = 0;                    // top rolling speed (m/s, > 0)
  float oldMaxVelocityMPS = 0;                 // set-up only
  float velocityMPS = 0;                       // commanded rolling speed (m/s, + forwards); run time
  float oldVelocityMPS = 0;                    // speed last handed to the motor (m/s); run time
  float horsepower = 0;                        // this wheel's share of the vehicle's power (hp)
  float oldHorsepower = 0;                     // set-up only
  float newtonMeterPerSecond = 0;              // drive power (W); when enabled
  float tractionForce = 0;                     // drive force at top speed (N); when enabled
  rt::Vec3 localPosition{0, 0, 0};             // pivot offset in the unscaled frame of `absorber` (m)
  rt::Ref<rt::Transform> absorber;             // what the pivot follows; required
  rt::Ref<rt::Transform> root;                 // the vehicle's object; when enabled
  rt::Ref<Vehicle> vehicle;                    // the vehicle body among the wheel's parents

  // A brake button went down / up: a wheel that is not driven switches its axle motor on /
  // off, so the motor holds it at the braked speed only while the button is down.
  void StartBrake();
  void EndBrake();
  // Axle motor to target 0 at full force, whatever `velocityMPS` says.
  void StopControl();
  // Commanded speed of a braking wheel / of a driven wheel (m/s); others ignore it.
  void Brake(float velocityMPS);
  void SetVelocityInMPS(float velocityMPS);
  // Set-up: pushes the steering's spring, limits and hub mass into the steering joint.
  void UpdateSteeringParameters();

  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;

 private:
  void RotateFromSteering();
  // Late in the frame, after what the wheel hangs on has placed itself.
  void OnUpdade();
  rt::Ref<rt::Component> lateSource_;  // the Vehicle or Absorber whose OnUpdade we joined
};

}  // namespace game
