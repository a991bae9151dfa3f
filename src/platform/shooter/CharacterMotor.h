#pragma once
// The third-person shooter framework's character: the motor that walks a character and
// knows whether it is alive. The game revives the player through `isAlive` (the training
// level's health restore) and the framework's death handling (CharacterHealth) clears it.
//
// The motor moves its object through the CharacterController on the same object when there
// is one (sliding along walls, falling with gravity every frame, moving or not), otherwise by
// setting the Transform directly. A computer-driven character is steered by calling Move
// once a frame, and turns to face its motion. A player-driven one (`playerInput`) reads the
// walk input (the axes and the touch kit's stick) relative to the main camera's heading and turns with the look input; it faces
// where the player looks, so walking sideways strafes. A dead character does not walk or
// turn, but still falls, and its object lies on its side (late in the frame of the death)
// until it is revived; the capsule it collides with stays upright.

#include "platform/core/Engine.h"
#include "platform/input/Key.h"
#include "platform/input/TouchTrackPad.h"
#include "platform/physics/CharacterController.h"
#include "platform/shooter/TouchStick.h"

namespace rt {

class CharacterMotor : public Behaviour {
  RT_COMPONENT(CharacterMotor, Behaviour)
 public:
  bool isAlive = true;       // false once the character has died
  float walkSpeed = 3.0f;    // m/s
  float runSpeed = 6.0f;     // m/s, while the run key is held (or Move asks to run)
  float turnSpeed = 360.0f;  // degrees per second when turning to face the motion
  bool playerInput = false;  // the player steers this character
  Key runKey = Key::LeftShift;
  Ref<TouchTrackPad> trackPad;  // the touch kit's look pad; may be empty
  Ref<TouchStick> stick;        // the touch kit's walking stick; may be empty

  void Awake() override;
  void Update() override;
  void LateUpdate() override;

  // Moves the character this frame along `direction` (world, horizontal) at walk or run
  // speed; a computer-driven character turns to face the motion. A dead character does not
  // move.
  void Move(Vec3 direction, bool run);
  // Turns a computer-driven character toward `direction` (world, horizontal) at turnSpeed.
  void TurnTowards(Vec3 direction);

  // Where a player-driven character looks: its heading (degrees about +y, 0 along +z).
  float Yaw() const { return yaw_; }
  void SetYaw(float degrees);

 private:
  CharacterController* Controller() const { return controller_.Get(); }

  Ref<CharacterController> controller_;
  float yaw_ = 0;
  bool movedThisFrame_ = false;
  bool lying_ = false;  // laid down after death
};

}  // namespace rt
