#include "platform/physics/HingeJoint.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/internal/WorldImpl.h"

namespace rt {

RT_REGISTER(HingeJoint) {
  RT_FIELD(connectedBody);
  RT_FIELD(anchor);
  RT_FIELD(axis);
  RT_FIELD(autoConfigureConnectedAnchor);
  RT_FIELD(connectedAnchor);
  RT_FIELD(enableCollision);
  RT_FIELD(useMotor);
  RT_FIELD(motor);
  RT_FIELD(useSpring);
  RT_FIELD(spring);
  RT_FIELD(useLimits);
  RT_FIELD(limits);
}

HingeJoint::~HingeJoint() {
  // OnDisable always comes first; this only guards against a world left pointing here.
  if (proxy_) proxy_->world->RemoveJoint(*this);
}

void HingeJoint::Awake() {
  Engine::Current().Get<PhysicsWorld>();
}

void HingeJoint::OnEnable() {
  Engine::Current().Get<PhysicsWorld>().Impl().AddJoint(*this);
}

void HingeJoint::OnDisable() {
  if (auto* world = Engine::Current().Find<PhysicsWorld>()) world->Impl().RemoveJoint(*this);
}

void HingeJoint::Apply() {
  if (proxy_ && proxy_->constraint) proxy_->world->ApplyDrives(*proxy_);
}

void HingeJoint::SetMotor(const JointMotor& value) {
  motor = value;
  Apply();
}

void HingeJoint::SetSpring(const JointSpring& value) {
  spring = value;
  Apply();
}

void HingeJoint::SetLimits(const JointLimits& value) {
  limits = value;
  Apply();
}

void HingeJoint::SetUseMotor(bool on) {
  useMotor = on;
  Apply();
}

void HingeJoint::SetUseSpring(bool on) {
  useSpring = on;
  Apply();
}

void HingeJoint::SetUseLimits(bool on) {
  useLimits = on;
  Apply();
}

float HingeJoint::Angle() const {
  return proxy_ ? proxy_->world->JointAngle(*proxy_) : 0.0f;
}

float HingeJoint::Velocity() const {
  return proxy_ ? proxy_->world->JointVelocity(*proxy_) : 0.0f;
}

bool HingeJoint::IsInWorld() const {
  return proxy_ && proxy_->constraint;
}

}  // namespace rt
