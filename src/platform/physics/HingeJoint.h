#pragma once
// A hinge: holds its object's Rigidbody to a connected body (or to the world) so that it may
// only turn about one axis through one point. It can drive the turn with a motor, pull it
// towards an angle with a spring and keep it within limits.
//
// The joint needs a Rigidbody on its own object. It is created in the physics world at the
// next fixed step once both bodies are there, and removed when disabled, destroyed, or when
// either body leaves the world; the angle counts from the pose at creation. The motor,
// spring and limit records and their use switches may be written at any time (the world
// applies them before the next step) or set through the functions, which apply at once.
// Changing the body, anchor or axis rebuilds the joint, as does a change of either body's
// centre of mass (new colliders, say); the angle then counts from the pose at rebuilding.
//
// Angles are in degrees and positive as AngleAxis(angle, axis) turns this body relative to
// the connected one; angular speeds are in degrees per second.

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/physics/PhysicsTypes.h"

namespace rt {

class Rigidbody;

namespace phys {
struct JointProxy;
class WorldImpl;
}  // namespace phys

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

class HingeJoint : public Behaviour {
  RT_COMPONENT(HingeJoint, Behaviour)
 public:
  Ref<Rigidbody> connectedBody;  // missing: the hinge holds to the world
  Vec3 anchor{0, 0, 0};          // pivot (object frame of this body, m)
  Vec3 axis{1, 0, 0};            // hinge axis (object frame of this body)
  // When set, the connected anchor is where the pivot is at creation (and written into
  // connectedAnchor); otherwise connectedAnchor is used: in the connected body's object
  // frame, or in world space without a connected body.
  bool autoConfigureConnectedAnchor = true;
  Vec3 connectedAnchor{0, 0, 0};
  bool enableCollision = false;  // whether the two bodies collide with each other

  bool useMotor = false;
  JointMotor motor;
  bool useSpring = false;
  JointSpring spring;
  bool useLimits = false;
  JointLimits limits;

  ~HingeJoint() override;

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
  bool IsInWorld() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class phys::WorldImpl;
  void Apply();
  phys::JointProxy* proxy_ = nullptr;  // owned by the physics world while enabled
};

}  // namespace rt
