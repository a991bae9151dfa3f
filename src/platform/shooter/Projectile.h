#pragma once
// A fired shot of the shooter framework. It flies straight along its forward axis for its
// life time and then removes itself; becoming active (being fired) raises
// ShooterEvents::ProjectileFired with its own object.

#include "platform/core/Engine.h"

namespace rt {

class Projectile : public Behaviour {
  RT_COMPONENT(Projectile, Behaviour)
 public:
  float speed = 80;      // m/s along the projectile's forward axis
  float lifeTime = 2;    // s before it removes itself
  float damage = 10;     // hit points taken from what it strikes

  void OnEnable() override;
  void Update() override;

 private:
  float age_ = 0;
};

}  // namespace rt
