#pragma once
// A hinge: holds its object's Rigidbody to a connected body (or to the world) so that it may
// only turn about one axis (`axis`) through one point. It can drive the turn with a motor,
// pull it towards an angle with a spring and keep it within limits. How it is built and
// rebuilt is Joint's (Joint.h).
//
// The motor, spring and limit records and their use switches are set through the functions,
// at any time; they apply at once.
//
// Angles are in degrees and positive as AngleAxis(angle, axis) turns this body relative to
// the connected one; angular speeds are in degrees per second.

#include "platform/physics/Joint.h"

namespace rt {

struct JointMotor {
  float targetVelocity = 0;  // degrees per second about the axis
  float force = 0;           // largest torque the motor may apply (N·m)
  bool freeSpin = false;     // only drive, never brake when turning faster than the target

  RT_RECORD(JointMotor) {
    RT_FIELD(targetVelocity);
    RT_FIELD(force);
    RT_FIELD(freeSpin);
  }
  friend bool operator==(const JointMotor&, const JointMotor&) = default;
};

struct JointSpring {
  float spring = 0;          // stiffness (N·m per radian of error)
  float damper = 0;          // damping (N·m per radian per second)
  float targetPosition = 0;  // angle the spring pulls towards (degrees, -180..180)

  RT_RECORD(JointSpring) {
    RT_FIELD(spring);
    RT_FIELD(damper);
    RT_FIELD(targetPosition);
  }
  friend bool operator==(const JointSpring&, const JointSpring&) = default;
};

struct JointLimits {
  float min = 0;         // degrees, -180..180
  float max = 0;         // degrees, -180..180, >= min
  float bounciness = 0;  // 0..1, how much speed a hit limit returns

  RT_RECORD(JointLimits) {
    RT_FIELD(min);
    RT_FIELD(max);
    RT_FIELD(bounciness);
  }
  friend bool operator==(const JointLimits&, const JointLimits&) = default;
};

class HingeJoint : public Joint {
  RT_COMPONENT(HingeJoint, Joint)
 public:
  // Solver passes over this joint per fixed step; 0 (or fewer than the world's) takes the
  // world's. A chain of light bodies under a heavy one (a wheel on its arm) holds together
  // better with more. Read when the joint is created.
  int solverIterations = 0;

  bool useMotor() const { return useMotor_; }
  const JointMotor& motor() const { return motor_; }
  bool useSpring() const { return useSpring_; }
  const JointSpring& spring() const { return spring_; }
  bool useLimits() const { return useLimits_; }
  const JointLimits& limits() const { return limits_; }
  void SetMotor(const JointMotor& value);
  void SetSpring(const JointSpring& value);
  void SetLimits(const JointLimits& value);
  void SetUseMotor(bool on);
  void SetUseSpring(bool on);
  void SetUseLimits(bool on);

  // Current angle of this body about the axis relative to the connected body (degrees,
  // -180..180) and its rate (degrees per second); 0 while the joint is not in the world.
  float Angle() const;
  float Velocity() const;

 private:
  void Apply();
  bool useMotor_ = false;
  JointMotor motor_;
  bool useSpring_ = false;
  JointSpring spring_;
  bool useLimits_ = false;
  JointLimits limits_;
};

}  // namespace rt
