/*
 * Keeps a character's hit points and takes it through death and revival. A weapon hit climbs from
 * the struck object to the nearest health component and calls Damage, which may lead to Die;
 * Update later watches the motor to end the dead state.
 */
#include "platform/shooter/CharacterHealth.h"

#include "platform/shooter/CharacterMotor.h"
#include "platform/shooter/HitRouting.h"
#include "platform/shooter/ShooterEvents.h"

#include <algorithm>

namespace rt {

RT_REGISTER(CharacterHealth) {
  RT_FIELD(maxHealth);
  RT_FIELD(health);
  RT_FIELD(healthBar);
}

namespace {

bool DamageCharacter(const WeaponHit& hit) {
  CharacterHealth* character = hit.struck->GetComponentInParent<CharacterHealth>();
  if (!character) return false;
  character->Damage(hit.damage, hit.shooter);
  return true;
}

}  // namespace

void CharacterHealth::Awake() {
  HitRouting& routing = HitRouting::Current();
  if (!routing.IsRegistered("characters")) routing.Register("characters", &DamageCharacter);
  ShowHealth();
}

void CharacterHealth::Update() {
  // A revived motor brings the character back at full health.
  if (!dead_) return;
  CharacterMotor* motor = GetComponent<CharacterMotor>();
  if (motor && motor->isAlive) {
    dead_ = false;
    health = maxHealth;
    ShowHealth();
  }
}

void CharacterHealth::Damage(float amount, GameObject* from) {
  if (dead_ || amount <= 0) return;
  health -= amount;
  if (from) lastAttacker_ = from;
  ShowHealth();
  if (health > 0) return;
  CharacterMotor* motor = GetComponent<CharacterMotor>();
  // Without a living motor dead_ stays false, so later hits keep lowering health below 0.
  if (motor && motor->isAlive) Die(*motor);
}

void CharacterHealth::Die(CharacterMotor& motor) {
  // Set before the handlers run, so damage dealt from inside one returns early instead of starting
  // a second death.
  dead_ = true;
  motor.isAlive = false;
  // The character's own handlers first, then the world hears of the death.
  for (const auto& component : gameObject().Components()) {
    if (auto* handler = dynamic_cast<DeathHandler*>(component.get())) handler->OnCharacterDied(*this);
  }
  ShooterEvents::Current().CharacterKilled.Raise(&gameObject());
}

void CharacterHealth::ShowHealth() {
  // The 1e-6 floor prevents division by zero; 25 of 100 fills 0.25, and -10 clamps to 0.
  if (Image* bar = healthBar.Get()) bar->fillAmount = std::clamp(health / std::max(maxHealth, 1e-6f), 0.0f, 1.0f);
}

}  // namespace rt
