/*
 * Each Update decides whether the target is seen, then either patrols or turns and fires. Sight
 * and shots both use CharacterShooter's ray, which passes through the soldier's own colliders.
 * Between frames sightTime_ holds the length of the unbroken sighting, and alerted_, once set,
 * stays set.
 */
#include "platform/shooter/SoldierBrain.h"

#include "platform/core/Log.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/shooter/CharacterMotor.h"
#include "platform/shooter/CharacterShooter.h"
#include "platform/shooter/ShooterEvents.h"

namespace rt {

RT_REGISTER(SoldierBrain) {
  RT_FIELD(waypoints);
  RT_FIELD(waypointRadius);
  RT_FIELD(runPatrol);
  RT_FIELD(target);
  RT_FIELD(viewDistance);
  RT_FIELD(viewAngle);
  RT_FIELD(aimAngle);
  RT_FIELD(reactionSeconds);
  RT_FIELD(eyeHeight);
  RT_FIELD(chestHeight);
  RT_FIELD(useDeathEvent);
  RT_FIELD(EnemyToFleeActivate);
}

void SoldierBrain::Awake() {
  motor_ = GetComponent<CharacterMotor>();
  shooter_ = GetComponent<CharacterShooter>();
  health_ = GetComponent<CharacterHealth>();
  // Health is not required: without it the soldier is just never alerted by its wounds.
  if (!motor_ || !shooter_) {
    LogError("SoldierBrain on " + gameObject().Path() + ": needs a CharacterMotor and a CharacterShooter on the same object; the brain is disabled");
    SetEnabled(false);
  }
}

GameObject* SoldierBrain::Target() {
  // Searched again while the reference is empty, so a player created later is found. A target that
  // is merely inactive is kept but not returned.
  if (!target) target = Engine::Current().FindWithTag("Player");
  GameObject* who = target.Get();
  return who && who->ActiveInHierarchy() ? who : nullptr;
}

const CharacterMotor* SoldierBrain::MotorOf(const GameObject& who) {
  // Components are only ever added after the others, so the first motor found stays the
  // first until it is destroyed.
  if (motorOwner_.Get() == &who) {
    if (const CharacterMotor* kept = targetMotor_.Get()) return kept;
  }
  CharacterMotor* found = who.GetComponent<CharacterMotor>();
  motorOwner_ = const_cast<GameObject*>(&who);
  targetMotor_ = found;
  return found;
}

bool SoldierBrain::CanSee(const GameObject& who) {
  // A target without a motor counts as alive.
  if (const CharacterMotor* theirs = MotorOf(who); theirs && !theirs->isAlive) return false;
  const Vec3 eye = transform().Position() + vec::kUp * eyeHeight;
  const Vec3 chest = who.transform().Position() + vec::kUp * chestHeight;
  const Vec3 toward = chest - eye;
  const float distance = Magnitude(toward);
  // The lower bound also protects the division by distance below.
  if (distance > viewDistance || distance < kEpsilon) return false;
  if (!alerted_) {
    // Compared on the ground plane so that height does not narrow the cone: 140 degrees allows 70
    // to each side. A target straight above or below has no flat direction and skips the test.
    const Vec3 flat = ProjectOnPlane(toward, vec::kUp);
    if (SqrMagnitude(flat) > kEpsilon && Angle(transform().Forward(), flat) > viewAngle * 0.5f) return false;
  }
  RaycastHit hit;
  // The extra metre lets the ray reach a collider whose surface lies a little behind the chest
  // point. Hitting nothing means unseen, so a target without colliders is never seen.
  if (!CharacterShooter::RaycastPastSelf(gameObject(), eye, toward / distance, distance + 1.0f, hit)) return false;
  // The struck collider may sit on a child of the target, so its parents are searched too.
  for (const Transform* t = &hit.collider->transform(); t; t = t->Parent()) {
    if (&t->gameObject() == &who) return true;
  }
  return false;
}

void SoldierBrain::Update() {
  CharacterMotor* motor = motor_.Get();
  CharacterShooter* shooter = shooter_.Get();
  if (!motor || !shooter || !motor->isAlive) return;
  // Set before CanSee, so a wounded soldier looks all around in this same frame.
  if (const CharacterHealth* health = health_.Get(); health && health->health < health->maxHealth) alerted_ = true;

  GameObject* who = Target();
  seesTarget_ = who && CanSee(*who);
  if (!seesTarget_) {
    // One frame out of sight restarts the reaction time: after 0.7 s seen and a break, the full
    // 0.8 s is due again.
    sightTime_ = 0;
    Patrol(*motor);
    return;
  }
  sightTime_ += Time::DeltaTime();
  const Vec3 eye = transform().Position() + vec::kUp * eyeHeight;
  const Vec3 chest = who->transform().Position() + vec::kUp * chestHeight;
  const Vec3 toward = chest - eye;
  motor->TurnTowards(toward);
  const Vec3 flat = ProjectOnPlane(toward, vec::kUp);
  const bool facing = SqrMagnitude(flat) < kEpsilon || Angle(transform().Forward(), flat) <= aimAngle;
  // Called every frame while the aim holds; the cooldown inside Fire sets the pace. The ray leaves
  // the eyes, along the line CanSee tested.
  if (facing && sightTime_ >= reactionSeconds) shooter->Fire(Ray{eye, toward});
}

void SoldierBrain::Patrol(CharacterMotor& motor) {
  if (waypoints.empty()) return;
  const size_t count = waypoints.size();
  // Skip waypoints whose objects are gone; a patrol of none left stands.
  for (size_t tried = 0; tried < count && !waypoints[static_cast<size_t>(next_) % count]; ++tried) next_ = (next_ + 1) % static_cast<int>(count);
  // The modulo keeps the index valid if the list shrank: 4 with 3 waypoints left reads entry 1.
  const Transform* point = waypoints[static_cast<size_t>(next_) % count].Get();
  if (!point) return;
  Vec3 toward = ProjectOnPlane(point->Position() - transform().Position(), vec::kUp);
  if (Magnitude(toward) <= waypointRadius) {
    next_ = (next_ + 1) % static_cast<int>(count);
    return;
  }
  motor.Move(toward, runPatrol);
}

void SoldierBrain::OnCharacterDied(CharacterHealth&) {
  // Update returns early for a dead soldier, so the flag would otherwise keep its last value.
  seesTarget_ = false;
  ShooterEvents::Current().SoldierDied.Raise(this);
}

}  // namespace rt
