#pragma once
// The shooter framework's third-person camera: late in every frame it places its object
// behind and above the character it follows and looks at it. The mission controller sets
// the target when a level starts.

#include "platform/core/Engine.h"
#include "platform/shooter/CharacterMotor.h"

namespace rt {

class ThirdPersonCamera : public Behaviour {
  RT_COMPONENT(ThirdPersonCamera, Behaviour)
 public:
  Ref<CharacterMotor> target;        // the character followed
  Vec3 offset{0.5f, 1.8f, -3.0f};    // camera position in the target's frame (m)
  float lookHeight = 1.5f;           // height above the target's origin looked at (m)
  float followSharpness = 10.0f;     // 1/s: how quickly the camera closes on its place

  void SetTarget(CharacterMotor* motor) { target = motor; }
  void LateUpdate() override;
};

}  // namespace rt
