#pragma once
// The third-person shooter framework's character: the motor that walks a character and
// knows whether it is alive. The game revives the player through `isAlive` (the training
// level's health restore) and the framework's death handling clears it.

#include "platform/core/Engine.h"

namespace rt {

class CharacterMotor : public Behaviour {
  RT_COMPONENT(CharacterMotor, Behaviour)
 public:
  bool isAlive = true;       // false once the character has died
  float walkSpeed = 2.0f;    // m/s
  float runSpeed = 5.0f;     // m/s
  float turnSpeed = 360.0f;  // degrees per second

  // Moves the character this frame along `direction` (world, horizontal) at walk or run
  // speed and turns it to face the motion. A dead character does not move.
  void Move(Vec3 direction, bool run);
};

}  // namespace rt
