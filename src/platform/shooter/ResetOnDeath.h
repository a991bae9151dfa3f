#pragma once
// Put on a shooter framework character (the player): `Delay` seconds of game time after the
// character dies, it raises ShooterEvents::DeathResetDue with the character's object. The
// game decides what a reset means (its mission fails, or nothing happens on the training
// level). A death that is followed by a revival before the delay is over still raises it.

#include "platform/core/Engine.h"
#include "platform/shooter/CharacterHealth.h"

namespace rt {

class ResetOnDeath : public Behaviour, public DeathHandler {
  RT_COMPONENT(ResetOnDeath, Behaviour)
 public:
  float Delay = 3;  // s from the death to the reset

  void OnCharacterDied(CharacterHealth& character) override;
  // Raises the reset; called `Delay` after a death.
  void ResetAfterDeath();
};

}  // namespace rt
