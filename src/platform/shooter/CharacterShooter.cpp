/*
 * Update counts the cooldown down and, for a player, reads the slot keys and trigger; FireAtAim
 * and outside callers both end in Fire. Fire checks the cooldown and the motor, picks the gun,
 * settles the hit at once with a ray and then spawns a projectile that only flies the distance
 * found. A new shot has to wait for cooldown_, which Fire sets and only Update lowers.
 */
#include "platform/shooter/CharacterShooter.h"

#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/shooter/CharacterMotor.h"
#include "platform/shooter/HitEffect.h"
#include "platform/shooter/Projectile.h"
#include "platform/shooter/WeaponInventory.h"

namespace rt {

RT_REGISTER(CharacterShooter) {
  RT_FIELD(playerInput);
  RT_FIELD(weapon);
  RT_FIELD(selectedSlot);
  RT_FIELD(aimCamera);
  RT_FIELD(fireKey);
  RT_FIELD(altFireKey);
  RT_FIELD(fireButton);
  RT_FIELD(muzzle);
}

namespace {

// Whether `object` is `root` or inside it.
bool IsPartOf(const GameObject& object, const GameObject& root) {
  for (const Transform* t = &object.transform(); t; t = t->Parent()) {
    if (&t->gameObject() == &root) return true;
  }
  return false;
}

// Rays that start inside the shooter's own colliders pass through them: a few steps past
// each own hit are enough for a capsule and the guns it carries.
constexpr int kOwnCollidersPassed = 4;
constexpr float kPastOwnHit = 0.05f;  // m

}  // namespace

void CharacterShooter::Awake() {
  motor_ = GetComponent<CharacterMotor>();
  HitEffect* effect = GetComponent<HitEffect>();
  effect_ = effect ? effect : gameObject().AddComponent<HitEffect>();
}

Weapon* CharacterShooter::CurrentWeapon() const {
  // A set `weapon` hides the inventory, so the number keys still change selectedSlot but not the
  // gun.
  if (weapon) return weapon.Get();
  const WeaponInventory* inventory = GetComponent<WeaponInventory>();
  if (!inventory) return nullptr;
  const std::array<int, 3> slots = inventory->SlotPositions();
  if (selectedSlot >= 0 && selectedSlot < 3) {
    if (Weapon* held = inventory->WeaponAt(slots[static_cast<size_t>(selectedSlot)])) return held;
  }
  if (Weapon* fallback = inventory->WeaponAt(slots[kDefaultSlot])) return fallback;
  return inventory->WeaponAt(0);
}

void CharacterShooter::Update() {
  // Lowered before the playerInput test so that computer-driven shooters recover too. Stopping at
  // zero drops the overshoot: 0.125 s at 0.05 s frames goes 0.075, 0.025, 0, so the next shot
  // comes after 0.15 s.
  cooldown_ = std::max(cooldown_ - Time::DeltaTime(), 0.0f);
  if (!playerInput) return;
  // Read before the trigger, so a shot in the same frame already uses the newly picked gun.
  if (Input::GetKeyDown(Key::Alpha1)) selectedSlot = kDefaultSlot;
  if (Input::GetKeyDown(Key::Alpha2)) selectedSlot = kPrimarySlot;
  if (Input::GetKeyDown(Key::Alpha3)) selectedSlot = kSecondarySlot;
  if (TriggerHeld()) FireAtAim();
}

bool CharacterShooter::TriggerHeld() const {
  if (Input::GetKey(fireKey) || Input::GetKey(altFireKey)) return true;
  const Selectable* button = fireButton.Get();
  return button && button->IsPressed();
}

Ray CharacterShooter::PlayerAim() const {
  if (const ThirdPersonCamera* camera = aimCamera.Get(); camera && camera->IsActiveAndEnabled()) return camera->AimRay();
  return Ray{transform().TransformPoint(muzzle), transform().Forward()};
}

bool CharacterShooter::RaycastPastSelf(const GameObject& self, Vec3 origin, Vec3 direction, float range, RaycastHit& hit) {
  float left = range;
  // Five casts at most, so a fifth own collider in line ends the search as a miss. With range 10,
  // an own hit at 0.3 m restarts the ray 0.35 m on with 9.65 m left.
  for (int pass = 0; pass <= kOwnCollidersPassed && left > 0; ++pass) {
    if (!Physics::Raycast(origin, direction, hit, left)) return false;
    const Collider* collider = hit.collider.Get();
    // Returning true guarantees a live hit.collider, which Fire and SoldierBrain::CanSee
    // dereference unchecked. On false, `hit` may still describe one of the shooter's own parts.
    if (collider && !IsPartOf(collider->gameObject(), self)) return true;
    origin = hit.point + direction * kPastOwnHit;
    left -= hit.distance + kPastOwnHit;
  }
  return false;
}

ShotResult CharacterShooter::FireAtAim() { return Fire(PlayerAim()); }

ShotResult CharacterShooter::Fire(const Ray& aim) {
  ShotResult result;
  const CharacterMotor* motor = motor_.Get();
  if (cooldown_ > 0 || (motor && !motor->isAlive)) return result;
  Weapon* gun = CurrentWeapon();
  if (!gun) return result;
  // A rate of 4 gives 0.25 s between shots; a rate of zero or less skips the division and leaves
  // no wait.
  cooldown_ = gun->fireRate > 0 ? 1.0f / gun->fireRate : 0.0f;
  ++shots_;
  result.fired = true;

  RaycastHit hit;
  const bool struck = RaycastPastSelf(gameObject(), aim.origin, aim.direction, gun->range, hit);
  const Vec3 end = struck ? hit.point : aim.GetPoint(gun->range);
  result.point = end;

  // The noise of the shot starts at the muzzle, before anything is struck.
  const Vec3 from = transform().TransformPoint(muzzle);
  const Vec3 toward = end - from;
  // An end point almost on the muzzle gives no direction to normalize, so the shot takes the
  // character's own rotation.
  const Quat facing = SqrMagnitude(toward) > kEpsilon ? LookRotation(Normalized(toward)) : transform().Rotation();
  GameObject* shot = nullptr;
  if (gun->projectile) {
    shot = Instantiate(gun->projectile, from, facing);
  } else {
    shot = CreateObject("Shot");
    // Placed before the Projectile is added, since that raises ProjectileFired once active and
    // listeners may read the position.
    shot->transform().SetPositionAndRotation(from, facing);
    shot->AddComponent<Projectile>();
  }
  // Replaces the template's own range so that the flight ends where the ray did: 12 m at 80 m/s
  // lasts 0.15 s.
  if (Projectile* flying = shot ? shot->GetComponent<Projectile>() : nullptr) flying->range = Magnitude(toward);

  if (!struck) return result;
  GameObject& target = hit.collider->gameObject();
  result.struck = &target;
  WeaponHit weaponHit{&target, hit.collider.Get(), hit.point, hit.normal, gun->damage, &gameObject()};
  // Damage is routed through the effect, so without one the hit is reported in the result but
  // hurts nothing.
  if (HitEffect* effect = effect_.Get()) {
    effect->Apply(weaponHit);
  }
  return result;
}

}  // namespace rt
