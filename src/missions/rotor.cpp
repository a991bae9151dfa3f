/*
 * Turns its object each frame, scaled by frame time.
 */
#include "missions/rotor.h"

namespace game {

RT_REGISTER(rotor) {
  RT_FIELD(Rot);
  RT_FIELD(RotSpeed);
}

void rotor::Update() { transform().Rotate(Rot * (RotSpeed * rt::Time::DeltaTime()), rt::Space::Self); }

}  // namespace game
