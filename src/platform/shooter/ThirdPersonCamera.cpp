/*
 * Places the camera about a pivot above the followed character and lends that pose to the shooter
 * through AimRay. Because this happens in LateUpdate, a shot fired in Update aims along the pose
 * left by the previous frame.
 */
#include "platform/shooter/ThirdPersonCamera.h"

#include "platform/shooter/ShooterInput.h"

#include <algorithm>

namespace rt {

RT_REGISTER(ThirdPersonCamera) {
  RT_FIELD(target);
  RT_FIELD(offset);
  RT_FIELD(lookHeight);
  RT_FIELD(pitch);
  RT_FIELD(minPitch);
  RT_FIELD(maxPitch);
  RT_FIELD(followSharpness);
  RT_FIELD(trackPad);
}

void ThirdPersonCamera::LateUpdate() {
  CharacterMotor* motor = target.Get();
  if (!motor) return;
  // Looking up lowers the pitch (+ looks down); a dead character's view stays where it was.
  if (motor->playerInput && motor->isAlive) {
    pitch = std::clamp(pitch - ShooterInput::Look(trackPad.Get()).y, minPitch, maxPitch);
  }
  const Quat view = Euler(pitch, motor->Yaw(), 0);
  const Vec3 pivot = motor->transform().Position() + vec::kUp * lookHeight;
  // offset.y counts from the character's origin but the pivot is already raised, so 2.1 - 1.6
  // leaves 0.5 m.
  const Vec3 wanted = pivot + view * Vec3{offset.x, offset.y - lookHeight, offset.z};
  // Eases the position only, the rotation is immediate: sharpness 10 at 0.02 s closes a fifth of
  // the gap.
  const float k = followSharpness > 0 ? Clamp01(followSharpness * Time::DeltaTime()) : 1.0f;
  transform().SetPositionAndRotation(Lerp(transform().Position(), wanted, k), view);
}

Ray ThirdPersonCamera::AimRay() const { return Ray{transform().Position(), transform().Forward()}; }

}  // namespace rt
