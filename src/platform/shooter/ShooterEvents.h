#pragma once
// The points where the shooter framework tells the game that something made a noise:
// a projectile that has just been fired, and a hit effect that has just been shown on the
// object it struck. The game listens and forwards them to its event bus; the framework
// itself knows nothing of the game.

#include "platform/core/Notification.h"

namespace rt {

class GameObject;

struct ShooterEvents {
  // A projectile became active (was fired); the argument is the projectile's own object.
  static Notification<GameObject*> ProjectileFired;
  // A hit effect was placed for a hit; the argument is the struck object.
  static Notification<GameObject*> HitEffectShown;
};

}  // namespace rt
