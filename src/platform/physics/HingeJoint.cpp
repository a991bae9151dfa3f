#include "platform/physics/HingeJoint.h"

#include "platform/physics/internal/WorldImpl.h"

namespace rt {

RT_REGISTER(HingeJoint) {
  RT_FIELD(solverIterations);
  RT_FIELD(useMotor);
  RT_FIELD(motor);
  RT_FIELD(useSpring);
  RT_FIELD(spring);
  RT_FIELD(useLimits);
  RT_FIELD(limits);
}

void HingeJoint::Apply() {
  if (Proxy() && Proxy()->constraint) Proxy()->world->ApplyDrives(*Proxy());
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
  return Proxy() ? Proxy()->world->JointAngle(*Proxy()) : 0.0f;
}

float HingeJoint::Velocity() const {
  return Proxy() ? Proxy()->world->JointVelocity(*Proxy()) : 0.0f;
}

}  // namespace rt
