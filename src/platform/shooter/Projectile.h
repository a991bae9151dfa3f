#pragma once
// A fired shot of the shooter framework. It flies straight along its forward axis until it
// has covered `range` or lived `lifeTime`, and then removes itself; becoming active (being
// fired) raises ShooterEvents::ProjectileFired with its own object, so the noise is heard
// where the shot starts. What it strikes is settled by the gun's ray when it is fired; the
// projectile is what the shot looks and sounds like.

#include "platform/core/Engine.h"

namespace rt {

class Projectile : public Behaviour {
  RT_COMPONENT(Projectile, Behaviour)
 public:
  float speed = 80;      // m/s along the projectile's forward axis
  float lifeTime = 2;    // s before it removes itself
  float damage = 10;     // hit points taken from what it strikes
  float range = 1000;    // m travelled before it removes itself (the gun sets where it struck)

  void OnEnable() override;
  void Update() override;

 private:
  float age_ = 0;
  float travelled_ = 0;
};

}  // namespace rt
