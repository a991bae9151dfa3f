#pragma once
// The hit points of a shooter framework character, and its death.
//
// Damage lowers `health`; when it reaches 0 or below on a character whose object carries a
// CharacterMotor that is still alive, the character dies, in this order:
//   1. the motor's isAlive is cleared (it stops walking and shooting);
//   2. every DeathHandler component on the character's object is told, in component order
//      (an enemy soldier's brain, the reset-on-death component);
//   3. ShooterEvents::CharacterKilled is raised with the character's object (the game counts
//      kills there).
// Further damage to a dead character changes nothing. When something sets the motor's
// isAlive again (a revival), the next frame refills `health` to `maxHealth` and the
// character can die again.
//
// Weapon hits reach the character through HitRouting: any struck collider inside the
// character's hierarchy takes the hit's damage to the nearest CharacterHealth above it. The
// handler is registered by the first character that wakes in an engine.

#include "platform/core/Engine.h"
#include "platform/ui/Image.h"

namespace rt {

class CharacterHealth;
class CharacterMotor;

// A component that takes part in its character's death (see above).
class DeathHandler {
 public:
  virtual ~DeathHandler() = default;
  virtual void OnCharacterDied(CharacterHealth& character) = 0;
};

class CharacterHealth : public Behaviour {
  RT_COMPONENT(CharacterHealth, Behaviour)
 public:
  float maxHealth = 100;  // hit points when full
  float health = 100;     // hit points left
  Ref<Image> healthBar;   // shows health / maxHealth as its fill amount; may be empty

  void Awake() override;
  void Update() override;

  // Takes `amount` hit points (a hit of 0 or less does nothing); `from` is the attacker's
  // object when known. Dies as described above when the health is used up.
  void Damage(float amount, GameObject* from = nullptr);
  bool IsDead() const { return dead_; }
  // The object whose hit took health last, when known (soldiers turn to face it).
  GameObject* LastAttacker() const { return lastAttacker_.Get(); }

 private:
  void Die(CharacterMotor& motor);
  void ShowHealth();

  bool dead_ = false;
  Ref<GameObject> lastAttacker_;
};

}  // namespace rt
