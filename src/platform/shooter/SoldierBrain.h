#pragma once
// The brain of an enemy soldier of the shooter framework. It needs a CharacterMotor (walking,
// turning, alive), a CharacterShooter (its own gun in `weapon`) and a CharacterHealth on the
// same object.
//
// Every frame, while alive:
//   - it looks for its target (`target`, else the active object tagged "Player"): the target
//     is seen when it is alive, within `viewDistance`, inside the view cone of `viewAngle`
//     degrees about the soldier's heading (all around once the soldier has been hit), and a
//     ray from the soldier's eyes to the target's chest meets the target before anything
//     else;
//   - seen, the soldier stands, turns toward the target and, once it faces it within
//     `aimAngle` degrees and `reactionSeconds` after it first saw it, fires at the chest as
//     often as its gun allows;
//   - unseen, it walks its patrol: to each waypoint in turn, from the first after the last,
//     and stands when it has none.
// When the soldier dies (CharacterHealth), the brain stops (its motor lays it down) and raises
// ShooterEvents::SoldierDied with itself, which is where the game's death event runs; the
// kill itself (CharacterKilled) is raised after that.
//
// `useDeathEvent` and `EnemyToFleeActivate` are the game's: this brain only carries them for
// the game's death event to read.

#include "platform/core/Engine.h"
#include "platform/shooter/CharacterHealth.h"

#include <vector>

namespace rt {

class CharacterMotor;
class CharacterShooter;

class SoldierBrain : public Behaviour, public DeathHandler {
  RT_COMPONENT(SoldierBrain, Behaviour)
 public:
  std::vector<Ref<Transform>> waypoints;  // the patrol, in order
  float waypointRadius = 0.8f;  // close enough to a waypoint to head for the next (m)
  bool runPatrol = false;       // patrol at run speed
  Ref<GameObject> target;       // who the soldier fights; empty: the object tagged "Player"
  float viewDistance = 35;      // furthest the soldier sees (m)
  float viewAngle = 140;        // width of the view cone (degrees)
  float aimAngle = 6;           // fires when facing the target within this (degrees)
  float reactionSeconds = 0.8f;  // from first sight to the first shot (s)
  float eyeHeight = 1.6f;       // above the soldier's origin (m)
  float chestHeight = 1.2f;     // above the target's origin, where it aims (m)

  bool useDeathEvent = false;              // this soldier's death drives the mission
  Ref<GameObject> EnemyToFleeActivate;     // activated by the game when this soldier dies; may be empty

  void Awake() override;
  void Update() override;
  void OnCharacterDied(CharacterHealth& character) override;

  // Whether the target was seen this frame.
  bool SeesTarget() const { return seesTarget_; }
  // Index of the waypoint the patrol walks to.
  int NextWaypoint() const { return next_; }

 private:
  GameObject* Target();
  bool CanSee(const GameObject& who);
  // The target's motor, looked up again only when the target changed or the motor is gone.
  const CharacterMotor* MotorOf(const GameObject& who);
  void Patrol(CharacterMotor& motor);

  Ref<CharacterMotor> motor_;
  Ref<CharacterShooter> shooter_;
  Ref<CharacterHealth> health_;
  Ref<GameObject> motorOwner_;          // whose motor targetMotor_ is
  Ref<CharacterMotor> targetMotor_;
  int next_ = 0;
  bool seesTarget_ = false;
  bool alerted_ = false;
  float sightTime_ = 0;  // s the target has been in sight without a break
};

}  // namespace rt
