#include "platform/shooter/ThirdPersonCamera.h"

namespace rt {

RT_REGISTER(ThirdPersonCamera) {
  RT_FIELD(target);
  RT_FIELD(offset);
  RT_FIELD(lookHeight);
  RT_FIELD(followSharpness);
}

void ThirdPersonCamera::LateUpdate() {
  CharacterMotor* motor = target.Get();
  if (!motor) return;
  Transform& t = motor->transform();
  Vec3 wanted = t.TransformPoint(offset);
  float k = Clamp01(followSharpness * Time::DeltaTime());
  transform().SetPosition(Lerp(transform().Position(), wanted, k));
  transform().LookAt(t.Position() + vec::kUp * lookHeight);
}

}  // namespace rt
