#pragma once
// The shooter framework's third-person camera: late in every frame it places its object
// behind and above the character it follows, turned to the character's heading and tilted by
// its own pitch, which the look input raises and lowers. The picture's centre is where the
// character aims: AimRay is the ray from the camera through it. The mission controller sets
// the target when a level starts.

#include "platform/camera/Ray.h"
#include "platform/core/Engine.h"
#include "platform/input/TouchTrackPad.h"
#include "platform/shooter/CharacterMotor.h"

namespace rt {

class ThirdPersonCamera : public Behaviour {
  RT_COMPONENT(ThirdPersonCamera, Behaviour)
 public:
  Ref<CharacterMotor> target;        // the character followed
  Vec3 offset{0.8f, 2.1f, -4.0f};    // camera position in the target's heading frame (m)
  float lookHeight = 1.6f;           // height of the pivot the camera tilts about (m)
  float pitch = 8.0f;                // tilt (degrees, + looks down)
  float minPitch = -40.0f;           // furthest up (degrees)
  float maxPitch = 60.0f;            // furthest down (degrees)
  float followSharpness = 0;         // 1/s: how quickly the camera closes on its place; 0 snaps
  Ref<TouchTrackPad> trackPad;       // the touch kit's look pad; may be empty

  void SetTarget(CharacterMotor* motor) { target = motor; }
  void LateUpdate() override;

  // The ray from the camera through the picture's centre (world).
  Ray AimRay() const;
};

}  // namespace rt
