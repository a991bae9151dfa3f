/*
 * Stores a hinge's motor, spring and limits and passes changes to the physics world. Each setter
 * writes its field first and calls Apply only if the value differs, so repeated assignments cost
 * one comparison. Angle and velocity are read back from the world, not kept here.
 */
#include "platform/physics/HingeJoint.h"

#include "platform/physics/internal/WorldImpl.h"

namespace rt {

RT_REGISTER(HingeJoint) {
  RT_FIELD(solverIterations);
  t.Field<&HingeJoint::useMotor_>("useMotor");
  t.Field<&HingeJoint::motor_>("motor");
  t.Field<&HingeJoint::useSpring_>("useSpring");
  t.Field<&HingeJoint::spring_>("spring");
  t.Field<&HingeJoint::useLimits_>("useLimits");
  t.Field<&HingeJoint::limits_>("limits");
}

// What is set is what the world holds, so setting it again changes nothing.
void HingeJoint::Apply() {
  // A proxy exists before its constraint is built; until then the new value just stays in the
  // field.
  if (Proxy() && Proxy()->constraint) Proxy()->world->ApplyDrives(*Proxy());
}

void HingeJoint::SetMotor(const JointMotor& value) {
  if (AssignChanged(motor_, value)) Apply();
}

void HingeJoint::SetSpring(const JointSpring& value) {
  if (AssignChanged(spring_, value)) Apply();
}

void HingeJoint::SetLimits(const JointLimits& value) {
  if (AssignChanged(limits_, value)) Apply();
}

void HingeJoint::SetUseMotor(bool on) {
  if (AssignChanged(useMotor_, on)) Apply();
}

void HingeJoint::SetUseSpring(bool on) {
  if (AssignChanged(useSpring_, on)) Apply();
}

void HingeJoint::SetUseLimits(bool on) {
  if (AssignChanged(useLimits_, on)) Apply();
}

// Only a missing proxy gives 0 here; a proxy without a constraint is still passed to the world.
float HingeJoint::Angle() const {
  return Proxy() ? Proxy()->world->JointAngle(*Proxy()) : 0.0f;
}

float HingeJoint::Velocity() const {
  return Proxy() ? Proxy()->world->JointVelocity(*Proxy()) : 0.0f;
}

}  // namespace rt
