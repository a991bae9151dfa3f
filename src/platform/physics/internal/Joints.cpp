// Hinges as Bullet 6-dof spring constraints: the linear axes and two angular axes locked,
// angular x (the hinge axis) free, with its motor, spring and limits.

#include "platform/physics/internal/WorldImpl.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

#include <algorithm>

namespace rt::phys {

void WorldImpl::RemoveJointConstraint(JointProxy& j) {
  if (j.constraint) {
    world_->removeConstraint(j.constraint.get());
    j.constraint.reset();
  }
  j.a = j.b = nullptr;
}

void WorldImpl::BuildJoint(JointProxy& j) {
  HingeJoint& h = *j.joint;
  Rigidbody* own = h.GetComponent<Rigidbody>();
  BodyProxy* a = own ? own->proxy_ : nullptr;
  if (!a || !a->body) {
    if (!j.warned) {
      LogWarning("HingeJoint on " + h.gameObject().Path() +
                 " needs an enabled Rigidbody on its object; it waits for one");
      j.warned = true;
    }
    return;
  }
  Rigidbody* other = h.connectedBody.Get();
  j.connected = h.connectedBody.handle();
  // A connected body that is gone or not simulated holds the joint back (it does not fall
  // back to the world).
  if (j.connected.index != 0 && (!other || !other->proxy_ || !other->proxy_->body)) return;
  BodyProxy* b = other ? other->proxy_ : nullptr;
  if (b == a) {
    if (!j.warned) {
      LogWarning("HingeJoint on " + h.gameObject().Path() + " is connected to its own body; it is left out");
      j.warned = true;
    }
    return;
  }
  RemoveJointConstraint(j);

  // The hinge frame in world space: x along the axis, origin at the pivot.
  const Transform& t = h.transform();
  const Vec3 pivot = t.TransformPoint(h.anchor);
  Vec3 axis = Normalized(t.TransformDirection(h.axis));
  if (axis == vec::kZero) axis = t.Right();
  const Quat frameRotation = FromToRotation(vec::kRight, axis);
  Vec3 connectedPivot = pivot;
  if (h.autoConfigureConnectedAnchor) {
    h.connectedAnchor = other ? other->transform().InverseTransformPoint(pivot) : pivot;
  } else {
    connectedPivot = other ? other->transform().TransformPoint(h.connectedAnchor) : h.connectedAnchor;
  }
  btRigidBody& bodyA = *a->body;
  btRigidBody& bodyB = b ? *b->body : btTypedConstraint::getFixedBody();
  const btTransform frameA = bodyA.getCenterOfMassTransform().inverse() * Pose(pivot, frameRotation);
  const btTransform frameB = bodyB.getCenterOfMassTransform().inverse() * Pose(connectedPivot, frameRotation);
  // This body is Bullet's body A, so the motor and the angle read as this body relative to
  // the connected one.
  j.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(bodyA, bodyB, frameA, frameB, RO_XYZ);
  btGeneric6DofSpring2Constraint& c = *j.constraint;
  c.setLinearLowerLimit(btVector3(0, 0, 0));
  c.setLinearUpperLimit(btVector3(0, 0, 0));
  c.setLimit(4, 0, 0);
  c.setLimit(5, 0, 0);
  j.a = a;
  j.b = b;
  j.anchor = h.anchor;
  j.axis = h.axis;
  j.autoAnchor = h.autoConfigureConnectedAnchor;
  j.connectedAnchor = h.connectedAnchor;
  j.enableCollision = h.enableCollision;
  j.motorEngaged = false;
  ApplyDrives(j);
  world_->addConstraint(&c, !h.enableCollision);
  j.needsBuild = false;
  j.warned = false;
}

void WorldImpl::ApplyDrives(JointProxy& j) {
  if (!j.constraint) return;
  const HingeJoint& h = *j.joint;
  btGeneric6DofSpring2Constraint& c = *j.constraint;
  j.useMotor = h.useMotor;
  j.useSpring = h.useSpring;
  j.useLimits = h.useLimits;
  j.motor = h.motor;
  j.spring = h.spring;
  j.limits = h.limits;

  if (h.useLimits) {
    float lo = Clamp(h.limits.min, -180.0f, 180.0f), hi = Clamp(h.limits.max, -180.0f, 180.0f);
    if (lo > hi) std::swap(lo, hi);
    c.setLimit(3, lo * kDeg2Rad, hi * kDeg2Rad);
    c.setBounce(3, Clamp01(h.limits.bounciness));
  } else {
    c.setLimit(3, 1, -1);  // lower above upper: free
    c.setBounce(3, 0);
  }

  bool engage = h.useMotor;
  if (engage && h.motor.freeSpin) {
    const float speed = JointVelocity(j) * kDeg2Rad;
    const float target = h.motor.targetVelocity * kDeg2Rad;
    engage = target >= 0 ? speed < target : speed > target;
  }
  c.enableMotor(3, engage);
  c.setTargetVelocity(3, h.motor.targetVelocity * kDeg2Rad);
  c.setMaxMotorForce(3, std::max(0.0f, h.motor.force));
  j.motorEngaged = engage;

  c.enableSpring(3, h.useSpring);
  c.setStiffness(3, std::max(0.0f, h.spring.spring));
  c.setDamping(3, std::max(0.0f, h.spring.damper));
  c.setEquilibriumPoint(3, Clamp(h.spring.targetPosition, -180.0f, 180.0f) * kDeg2Rad);
}

float WorldImpl::JointAngle(const JointProxy& j) const {
  if (!j.constraint) return 0;
  j.constraint->calculateTransforms();
  return j.constraint->getAngle(0) * kRad2Deg;
}

float WorldImpl::JointVelocity(const JointProxy& j) const {
  if (!j.constraint) return 0;
  const btGeneric6DofSpring2Constraint& c = *j.constraint;
  const btRigidBody& a = c.getRigidBodyA();
  const btRigidBody& b = c.getRigidBodyB();
  const btVector3 axis = (a.getCenterOfMassTransform().getBasis() * c.getFrameOffsetA().getBasis()).getColumn(0);
  return (a.getAngularVelocity() - b.getAngularVelocity()).dot(axis) * kRad2Deg;
}

}  // namespace rt::phys
