// Joints as Bullet constraints. Hinges are 6-dof spring constraints: the linear axes and two
// angular axes locked, angular x (the hinge axis) free, with its motor, spring and limits.
// Cone-twist joints are Bullet's cone-twist constraints, whose twist range is symmetric: an
// uneven range is centred by turning the connected body's frame by its middle.

#include "platform/physics/internal/WorldImpl.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <utility>

namespace rt::phys {

namespace {

// An angle range (degrees) within -180..180, lower end first.
std::pair<float, float> AngleRange(float min, float max) {
  const float a = Clamp(min, -180.0f, 180.0f), b = Clamp(max, -180.0f, 180.0f);
  return a <= b ? std::pair{a, b} : std::pair{b, a};
}

// Share of a hinge's position error corrected per step.
constexpr float kHoldErp = 0.8f;

}  // namespace

void WorldImpl::RemoveJointConstraint(JointProxy& j) {
  if (btTypedConstraint* c = j.Constraint()) world_->removeConstraint(c);
  j.constraint.reset();
  j.coneConstraint.reset();
  j.restFrameKept = false;
  if (j.a || j.b) parkingStale_ = true;
  j.a = j.b = nullptr;
  NoteFreeSpin(j);
}

void WorldImpl::NoteFreeSpin(JointProxy& j) {
  const bool member = j.constraint && j.useMotor && j.motor.freeSpin;
  if (member != j.freeSpinListed) freeSpinStale_ = true;
}

void WorldImpl::BuildJoint(JointProxy& j) {
  Joint& h = *j.joint;
  const char* kind = h.Type().name.data();
  Rigidbody* own = h.GetComponent<Rigidbody>();
  BodyProxy* a = own ? own->proxy_ : nullptr;
  if (!a || !a->body) {
    if (!j.warned) {
      LogWarning(std::string(kind) + " on " + h.gameObject().Path() +
                 " needs an enabled Rigidbody on its object; it waits for one");
      j.warned = true;
    }
    return;
  }
  Rigidbody* other = h.connectedBody().Get();
  j.connected = h.connectedBody().handle();
  // A connected body that is gone or not simulated holds the joint back (it does not fall
  // back to the world).
  if (j.connected.index != 0 && (!other || !other->proxy_ || !other->proxy_->body)) return;
  BodyProxy* b = other ? other->proxy_ : nullptr;
  if (b == a) {
    if (!j.warned) {
      LogWarning(std::string(kind) + " on " + h.gameObject().Path() + " is connected to its own body; it is left out");
      j.warned = true;
    }
    return;
  }
  RemoveJointConstraint(j);
  // Its frames are taken from Bullet's poses of both bodies.
  Reach(*a);
  if (b) Reach(*b);
  parkingStale_ = true;

  // The joint frame in world space: x along the axis, origin at the pivot; a cone-twist's y
  // along its swing axis.
  const Transform& t = h.transform();
  const Vec3 pivot = t.TransformPoint(h.anchor());
  Vec3 axis = Normalized(t.TransformDirection(h.axis()));
  if (axis == vec::kZero) axis = t.Right();
  Quat frameRotation = FromToRotation(vec::kRight, axis);
  if (j.cone) {
    const Vec3 wanted = t.TransformDirection(j.cone->swingAxis());
    Vec3 swing = Normalized(wanted - axis * Dot(wanted, axis));
    if (swing == vec::kZero) swing = frameRotation * vec::kUp;
    frameRotation = FromToRotation(frameRotation * vec::kUp, swing) * frameRotation;
  }
  Vec3 connectedPivot = pivot;
  if (h.autoConfigureConnectedAnchor()) {
    h.connectedAnchor_ = other ? other->transform().InverseTransformPoint(pivot) : pivot;
  } else {
    connectedPivot = other ? other->transform().TransformPoint(h.connectedAnchor()) : h.connectedAnchor();
  }
  btRigidBody& bodyA = *a->body;
  btRigidBody& bodyB = b ? *b->body : btTypedConstraint::getFixedBody();
  const btTransform frameA = bodyA.getCenterOfMassTransform().inverse() * Pose(pivot, frameRotation);
  const btTransform frameB = bodyB.getCenterOfMassTransform().inverse() * Pose(connectedPivot, frameRotation);
  // This body is Bullet's body A, so the motor and the angles read as this body relative to
  // the connected one.
  btTypedConstraint* built = nullptr;
  if (j.cone) {
    j.coneConstraint = std::make_unique<btConeTwistConstraint>(bodyA, bodyB, frameA, frameB);
    j.coneConstraint->setAngularOnly(false);
    j.swingAxis = j.cone->swingAxis();
    ApplyConeLimits(j);
    built = j.coneConstraint.get();
  } else {
    j.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(bodyA, bodyB, frameA, frameB, RO_XYZ);
    btGeneric6DofSpring2Constraint& c = *j.constraint;
    c.setLinearLowerLimit(btVector3(0, 0, 0));
    c.setLinearUpperLimit(btVector3(0, 0, 0));
    c.setLimit(4, 0, 0);
    c.setLimit(5, 0, 0);
    // Drift from the pivot and off the axis is taken out at kHoldErp a step: Bullet's 20 % lets
    // a light link (a suspension arm, a wheel hub) give way under a heavy body's knocks.
    for (int axis = 0; axis < 6; ++axis) c.setParam(BT_CONSTRAINT_STOP_ERP, kHoldErp, axis);
    if (j.hinge && j.hinge->solverIterations > 0) c.setOverrideNumSolverIterations(j.hinge->solverIterations);
    j.motorEngaged = false;
    ApplyDrives(j);
    built = j.constraint.get();
  }
  j.a = a;
  j.b = b;
  j.anchor = h.anchor();
  j.axis = h.axis();
  j.autoAnchor = h.autoConfigureConnectedAnchor();
  j.connectedAnchor = h.connectedAnchor();
  j.enableCollision = h.enableCollision();
  world_->addConstraint(built, !h.enableCollision());
  j.needsBuild = false;
  j.warned = false;
}

void WorldImpl::ApplyConeLimits(JointProxy& j) {
  if (!j.coneConstraint || !j.cone) return;
  const ConeTwistJoint& h = *j.cone;
  btConeTwistConstraint& c = *j.coneConstraint;
  j.twistMin = h.twistMin();
  j.twistMax = h.twistMax();
  j.swing1 = h.swing1Limit();
  j.swing2 = h.swing2Limit();
  const auto [lo, hi] = AngleRange(h.twistMin(), h.twistMax());
  // Bullet measures the twist from frame B to frame A: turning frame B by the middle of the
  // range makes the range symmetric about its rest.
  if (!j.restFrameKept) {
    j.restFrameB = c.getBFrame();
    j.restFrameKept = true;
  }
  btTransform frameB = j.restFrameB;
  frameB.setBasis(frameB.getBasis() * btMatrix3x3(btQuaternion(btVector3(1, 0, 0), 0.5f * (lo + hi) * kDeg2Rad)));
  c.setFrames(btTransform(c.getAFrame()), frameB);
  // Bullet swing 1 turns about the frame's z axis and swing 2 about its y axis (the swing axis).
  const float swingAbout = Clamp(h.swing1Limit(), 0.0f, 175.0f), swingAcross = Clamp(h.swing2Limit(), 0.0f, 175.0f);
  c.setLimit(swingAcross * kDeg2Rad, swingAbout * kDeg2Rad, 0.5f * (hi - lo) * kDeg2Rad);
}

void WorldImpl::ApplyDrives(JointProxy& j) {
  if (!j.constraint || !j.hinge) return;
  const HingeJoint& h = *j.hinge;
  btGeneric6DofSpring2Constraint& c = *j.constraint;
  j.useMotor = h.useMotor();
  j.useSpring = h.useSpring();
  j.useLimits = h.useLimits();
  j.motor = h.motor();
  j.spring = h.spring();
  j.limits = h.limits();

  if (j.useLimits) {
    const auto [lo, hi] = AngleRange(j.limits.min, j.limits.max);
    c.setLimit(3, lo * kDeg2Rad, hi * kDeg2Rad);
    c.setBounce(3, Clamp01(j.limits.bounciness));
  } else {
    c.setLimit(3, 1, -1);  // lower above upper: free
    c.setBounce(3, 0);
  }

  bool engage = j.useMotor;
  if (engage && j.motor.freeSpin) {
    const float speed = JointVelocity(j) * kDeg2Rad;
    const float target = j.motor.targetVelocity * kDeg2Rad;
    engage = target >= 0 ? speed < target : speed > target;
  }
  c.enableMotor(3, engage);
  c.setTargetVelocity(3, j.motor.targetVelocity * kDeg2Rad);
  c.setMaxMotorForce(3, std::max(0.0f, j.motor.force));
  j.motorEngaged = engage;

  // The spring is as stiff and as damped as asked. Bullet would otherwise soften it to the
  // lighter body's inertia, which leaves a light suspension arm sagging on its stops.
  c.enableSpring(3, j.useSpring);
  c.setStiffness(3, std::max(0.0f, j.spring.spring), false);
  c.setDamping(3, std::max(0.0f, j.spring.damper), false);
  c.setEquilibriumPoint(3, Clamp(j.spring.targetPosition, -180.0f, 180.0f) * kDeg2Rad);
  NoteFreeSpin(j);
}

float WorldImpl::JointAngle(const JointProxy& j) const {
  if (!j.constraint) return 0;
  if (j.a) Reach(*j.a);
  if (j.b) Reach(*j.b);
  j.constraint->calculateTransforms();
  return j.constraint->getAngle(0) * kRad2Deg;
}

float WorldImpl::JointVelocity(const JointProxy& j) const {
  if (!j.constraint) return 0;
  if (j.a) Reach(*j.a);
  if (j.b) Reach(*j.b);
  const btGeneric6DofSpring2Constraint& c = *j.constraint;
  const btRigidBody& a = c.getRigidBodyA();
  const btRigidBody& b = c.getRigidBodyB();
  const btVector3 axis = (a.getCenterOfMassTransform().getBasis() * c.getFrameOffsetA().getBasis()).getColumn(0);
  return (a.getAngularVelocity() - b.getAngularVelocity()).dot(axis) * kRad2Deg;
}

}  // namespace rt::phys
