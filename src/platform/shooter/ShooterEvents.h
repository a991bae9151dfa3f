#pragma once
// The points where the shooter framework tells the game what happened: a projectile that has
// just been fired, a hit effect that has just been shown on the object it struck, a
// character that has died, an enemy soldier's death, and the end of a reset-on-death wait.
// The game listens and drives its mission from them; the framework itself knows nothing of
// the game. The notifications belong to one engine (an engine system), so subscribers of two
// engines never hear each other. All are raised on the main thread, inside the frame phase
// in which the thing happened.

#include "platform/core/Engine.h"
#include "platform/core/Notification.h"

namespace rt {

class GameObject;
class SoldierBrain;

class ShooterEvents : public System {
 public:
  // The notifications of the engine running on this thread.
  static ShooterEvents& Current() { return Engine::Current().Get<ShooterEvents>(); }

  // A projectile became active (was fired); the argument is the projectile's own object.
  Notification<GameObject*> ProjectileFired;
  // A hit effect was placed for a hit; the argument is the struck object.
  Notification<GameObject*> HitEffectShown;
  // An enemy soldier has died; raised by its brain while the death is handled, so before
  // CharacterKilled of the same death.
  Notification<SoldierBrain*> SoldierDied;
  // A character with a motor has died and its own death handlers have run; the argument is
  // the character's object. Raised once per death.
  Notification<GameObject*> CharacterKilled;
  // A reset-on-death component's wait after its character's death is over; the argument is
  // the character's object.
  Notification<GameObject*> DeathResetDue;
};

}  // namespace rt
