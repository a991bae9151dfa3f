#pragma once
// An animal of the hunting levels (a gazelle): it grazes, walks between target markers that it
// scatters over the terrain itself, flees from noises close enough, can run to one fixed
// target, and dies when its health is used up, adding to the mission's kill counter.
//
// Three behaviour flags (isIdle, isWandering, isFleeing) carry the behaviour; `animalstate`
// is derived from them once a frame. Movement is the object's navigation agent; the look is
// the object's animator, driven through the parameters "IsGrazing", "IsWandering",
// "IsFleeing", "WanderingState", "GrazingState" and the triggers "Flee" and "IsDead", whose
// current state's tag ("Walk", "Run", "Idle", "Flee") sets the agent's speed. The animal
// belongs to the level whose number its parent's name carries; on that level it leaves its
// container and becomes a top-level object, so that hits on its hierarchy reach it through
// its root. It listens to the mission's event bus ("ReceiveEvent") from its first frame.
//
// The per-frame step, the heading sequence and the animation-variation sequence all run on
// the frame loop; after death only the animation variation keeps running, until the object
// is destroyed 5 s later. Target markers are plain objects named "Target<n>"; nothing
// removes them.

#include "missions/GameManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Sequence.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/scene/Template.h"
#include "platform/terrain/Terrain.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace game {

class CustomAI : public rt::Behaviour {
  RT_COMPONENT(CustomAI, rt::Behaviour)
 public:
  enum class AnimalState : int32_t {
    IdleGrazing = 0,  // standing and grazing
    Wander = 1,       // walking to the current target marker
    Fleeing = 2,      // running to the current destination
    Default = 3,      // any other combination of the flags: standing still
  };
  friend std::span<const rt::EnumEntry> EnumEntries(AnimalState);

  AnimalState animalstate = AnimalState::IdleGrazing;
  bool isDead = false;
  rt::Ref<rt::Terrain> terrain;         // bounds where target markers go
  rt::Asset<rt::Template> objectToPlace;  // copied to make each target marker
  int numberOfObjects = 0;              // target markers kept in the list
  int posMin = 0;                       // not read by the behaviour
  int posMax = 0;                       // not read by the behaviour
  bool posMaxIsTerrainHeight = false;   // not read by the behaviour

 private:
  int numberOfPlacedObjects = 0;  // names the markers
  int terrainWidth = 0;           // terrain size x (m, truncated)
  int terrainLength = 0;          // terrain size z (m, truncated)
  int terrainPosX = 0;            // terrain corner x (m, truncated)
  int terrainPosZ = 0;            // terrain corner z (m, truncated)

 public:
  float HearingRadius = 0;     // events within this distance (m) make the animal flee
  float TimeToChangeAnim = 0;  // not read by the behaviour
  float MinTime = 0;           // not read by the behaviour
  float MaxTime = 0;           // not read by the behaviour
  std::vector<rt::Ref<rt::Transform>> TargetsForAI;  // the target markers
  float directionChangeInterval = 1;  // s between two choices of a target marker
  float maxHeadingChange = 30;        // not read by the behaviour

 private:
  float heading = 0;              // initial yaw (whole degrees)
  rt::Vec3 targetRotation{0, 0, 0};  // not read by the behaviour
  rt::Ref<rt::Animator> Anim;
  rt::Ref<rt::NavMeshAgent> Agent;

 public:
  rt::Ref<rt::Transform> TargetDestination;  // where the agent goes while wandering or fleeing
  rt::Ref<rt::GameObject> Head;              // not read by the behaviour
  float IdleSpeed = 0;  // agent speed (m/s) while the animation state is tagged "Idle"
  float WalkSpeed = 0;  // ... "Walk"
  float FleeSpeed = 0;  // ... "Flee"
  float RunSpeed = 0;   // ... "Run"
  bool isIdle = false;
  bool isWandering = false;
  bool isFleeing = false;
  bool FleeToOneTarget = false;        // the destination is always TargetToFlee; no markers
  rt::Ref<rt::GameObject> TargetToFlee;
  float health = 0;                    // hit points

 private:
  int i = 0;                  // debug state cycling
  bool checkOnce = false;     // the heading sequence has not been started yet
  bool checkAgainOnce = false;  // death has not been handled yet
  int LevelNumber = 0;        // from the parent's name

 public:
  void Awake() override;
  void Start() override;
  void Update() override;

  // The event bus's message: flee when `eventSource` is within HearingRadius.
  void ReceiveEvent(rt::GameObject* eventSource);
  // Flee now, whatever the distance.
  void RunToTarget();
  // 1 or 4: idle, 2: wander, 3: flee; any other number changes nothing.
  void switchState(int stateVal);
  // Writes "IsGrazing", "IsWandering" and "IsFleeing" from the flags.
  void UpdateAnimator();
  void Damage(float DamageAmount);
  // Death: once only.
  void Dead();

  // Read-only views of the working state, for tests and debug displays.
  int GetLevelNumber() const { return LevelNumber; }
  int GetNumberOfPlacedObjects() const { return numberOfPlacedObjects; }
  int GetDebugIndex() const { return i; }
  bool HeadingStarted() const { return !checkOnce; }
  bool DeathHandled() const { return !checkAgainOnce; }
  int TerrainWidth() const { return terrainWidth; }
  int TerrainLength() const { return terrainLength; }
  int TerrainPosX() const { return terrainPosX; }
  int TerrainPosZ() const { return terrainPosZ; }

 private:
  rt::Sequence NewHeading();
  rt::Sequence ChangeAnimatorStates();
  void NewHeadingRoutine();
  void PlaceObject();
  void AnimationSpeedController();
  void DeriveState();
  void MoveOrStop();
  void ConfigurationError(const std::string& what);

  bool reportedError_ = false;
};

// Sends weapon hits on animals' hit zones to their CustomAI (once per engine; the first
// animal to wake does it).
void RouteHitsToAnimals();

}  // namespace game
