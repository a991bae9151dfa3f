#pragma once
// A gun the shooter framework's character can carry. It is data the scene sets and the
// weapon inventory (WeaponInventory) adjusts when the character is created: the weapon's
// number, the hit points one shot takes, how often it fires and how far it reaches, and the
// model shown in the right-hand holster while the weapon is carried. The scene owns the
// weapon's object and its holster model; the character's CharacterShooter fires it.

#include "platform/core/Engine.h"
#include "platform/scene/Template.h"

namespace rt {

class Weapon : public Component {
  RT_COMPONENT(Weapon, Component)
 public:
  int weaponNumber = 0;          // which gun this is, as the game numbers its guns (0 = default gun)
  float damage = 10;             // hit points one shot takes; 0 does no harm
  float fireRate = 3;            // shots per second while the trigger is held
  float range = 150;             // furthest a shot strikes (m)
  Ref<GameObject> holsterModel;  // right-hand holster model; hidden while the gun is not carried
  Asset<Template> projectile;    // what flies from the muzzle when it fires; empty: a bare shot
};

}  // namespace rt
