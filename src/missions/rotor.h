#pragma once
// Spins a part (a helicopter's main or tail rotor) about its own axes at a constant rate:
// every frame it turns by Rot * RotSpeed * frame time degrees, as one Euler rotation in its
// local frame. It touches nothing but its own object's rotation.

#include "platform/core/Engine.h"

namespace game {

class rotor : public rt::Behaviour {
  RT_COMPONENT(rotor, rt::Behaviour)
 public:
  rt::Vec3 Rot{0, 0, 0};  // weight of each local axis, e.g. (0, 1, 0) for a main rotor
  float RotSpeed = 500;   // turn rate at weight 1 (degrees/s)

  void Update() override;
};

}  // namespace game
