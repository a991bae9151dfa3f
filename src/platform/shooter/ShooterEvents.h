#pragma once
// The points where the shooter framework tells the game that something made a noise:
// a projectile that has just been fired, and a hit effect that has just been shown on the
// object it struck. The game listens and forwards them to its event bus; the framework
// itself knows nothing of the game. The notifications belong to one engine (an engine
// system), so subscribers of two engines never hear each other.

#include "platform/core/Engine.h"
#include "platform/core/Notification.h"

namespace rt {

class GameObject;

class ShooterEvents : public System {
 public:
  // The notifications of the engine running on this thread.
  static ShooterEvents& Current() { return Engine::Current().Get<ShooterEvents>(); }

  // A projectile became active (was fired); the argument is the projectile's own object.
  Notification<GameObject*> ProjectileFired;
  // A hit effect was placed for a hit; the argument is the struck object.
  Notification<GameObject*> HitEffectShown;
};

}  // namespace rt
