#include "platform/shooter/CharacterMotor.h"

namespace rt {

RT_REGISTER(CharacterMotor) {
  RT_FIELD(isAlive);
  RT_FIELD(walkSpeed);
  RT_FIELD(runSpeed);
  RT_FIELD(turnSpeed);
}

void CharacterMotor::Move(Vec3 direction, bool run) {
  if (!isAlive) return;
  Vec3 flat = ProjectOnPlane(direction, vec::kUp);
  if (SqrMagnitude(flat) < kEpsilon) return;
  flat = Normalized(flat);
  float dt = Time::DeltaTime();
  transform().SetPosition(transform().Position() + flat * (run ? runSpeed : walkSpeed) * dt);
  transform().SetRotation(RotateTowards(transform().Rotation(), LookRotation(flat), turnSpeed * dt));
}

}  // namespace rt
