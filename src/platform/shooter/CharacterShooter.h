#pragma once
// What makes a shooter framework character fire: it takes the gun in its hands, aims, and
// turns each trigger pull into a shot.
//
// The gun in the hands is `weapon` when the scene sets one (an enemy soldier's own gun);
// otherwise the gun at the selected slot of the WeaponInventory on the same object (the
// primary slot first; keys 1, 2 and 3 pick the default, primary and secondary slot), falling
// back to the default slot's gun and then to the first gun carried.
//
// A shot, at most `fireRate` per second while the trigger is held:
//   1. a projectile leaves the muzzle toward the aimed point (the weapon's template, or a
//      bare Projectile); becoming active it raises ShooterEvents::ProjectileFired;
//   2. a ray along the aim finds the first collider within the weapon's range that is not
//      part of the shooter itself;
//   3. the hit effect on the same object (added when missing) shows the hit, which raises
//      ShooterEvents::HitEffectShown, and routes the gun's damage by the struck collider
//      (HitRouting). A gun with damage 0 shows the hit and does no harm.
// A player-driven character (`playerInput`) aims along its third-person camera's centre ray
// and pulls the trigger with the fire keys or the on-screen fire button; a computer-driven
// one is told where to aim and when to fire (Fire). A dead character does not fire.

#include "platform/camera/Ray.h"
#include "platform/core/Engine.h"
#include "platform/input/Key.h"
#include "platform/shooter/ThirdPersonCamera.h"
#include "platform/shooter/Weapon.h"
#include "platform/ui/Selectable.h"

namespace rt {

class HitEffect;
class CharacterMotor;
struct RaycastHit;

// What one shot did, for the caller that fired it.
struct ShotResult {
  bool fired = false;               // a shot left the gun
  Ref<GameObject> struck;           // the object of the struck collider, if any
  Vec3 point{0, 0, 0};              // where the shot struck or, missing, where it ended (world, m)
};

class CharacterShooter : public Behaviour {
  RT_COMPONENT(CharacterShooter, Behaviour)
 public:
  static constexpr int kDefaultSlot = 0, kPrimarySlot = 1, kSecondarySlot = 2;

  bool playerInput = false;              // the player pulls the trigger
  Ref<Weapon> weapon;                    // the gun in the hands; empty: the inventory's selected slot
  int selectedSlot = kPrimarySlot;       // inventory slot in the hands (0 default, 1 primary, 2 secondary)
  Ref<ThirdPersonCamera> aimCamera;      // the player's view, whose centre is aimed at
  Key fireKey = Key::Space;
  Key altFireKey = Key::LeftControl;
  Ref<Selectable> fireButton;            // the on-screen fire button; held, it fires
  Vec3 muzzle{0.25f, 1.45f, 0.45f};      // where shots leave, in the character's frame (m)

  void Awake() override;
  void Update() override;

  // The gun in the hands now, or null when the character carries none.
  Weapon* CurrentWeapon() const;
  // Fires one shot along `aim` if the gun is ready (fire rate) and the character alive.
  ShotResult Fire(const Ray& aim);
  // Fires now along the player's aim (the camera's centre ray, else straight ahead).
  ShotResult FireAtAim();
  // Seconds until the gun may fire again.
  float Cooldown() const { return cooldown_; }
  int ShotsFired() const { return shots_; }

  // The first collider along the ray within `range` (m) that is not part of `self`'s
  // hierarchy: a ray that starts inside the character passes through its own colliders.
  static bool RaycastPastSelf(const GameObject& self, Vec3 origin, Vec3 direction, float range, RaycastHit& hit);

 private:
  Ray PlayerAim() const;
  bool TriggerHeld() const;

  Ref<HitEffect> effect_;
  Ref<CharacterMotor> motor_;
  float cooldown_ = 0;
  int shots_ = 0;
};

}  // namespace rt
