/*
 * Schedules ResetAfterDeath by name when the character dies, so the string given to Invoke must
 * match the RT_OP entry.
 */
#include "platform/shooter/ResetOnDeath.h"

#include "platform/shooter/ShooterEvents.h"

namespace rt {

RT_REGISTER(ResetOnDeath) {
  RT_FIELD(Delay);
  RT_OP(ResetAfterDeath);
}

void ResetOnDeath::OnCharacterDied(CharacterHealth&) { Invoke("ResetAfterDeath", Delay); }

void ResetOnDeath::ResetAfterDeath() { ShooterEvents::Current().DeathResetDue.Raise(&gameObject()); }

}  // namespace rt
