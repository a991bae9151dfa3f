/*
 * Runs an animal from three behaviour flags. Events, death, arrival at the fixed target and the
 * debug key change the flags; Update turns them into animalstate, and MoveOrStop steers the agent
 * from that, so a flag change affects movement only after the next DeriveState. Two endless
 * sequences run beside it: NewHeading picks a destination from the markers Update keeps topped up,
 * and ChangeAnimatorStates varies the animation. Awake must come first, because it finds the
 * animator and agent and arms the guards checkOnce and checkAgainOnce.
 */
#include "animals/CustomAI.h"

#include "session/LevelNames.h"

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/input/Input.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace game {

namespace {
constexpr rt::EnumEntry kAnimalStates[] = {
    {"IdleGrazing", 0},
    {"Wander", 1},
    {"Fleeing", 2},
    {"Default", 3},
};
constexpr int kAnimalStateCount = 4;
constexpr float kArrivalDistance = 1.0f;  // m: FleeToOneTarget stops this close
constexpr float kCorpseSeconds = 5;       // the death animation plays this long

// Whether every marker is still there and none is listed twice: the usual case, told by
// resolving each entry once instead of once per pair of entries. A list longer than an
// animal keeps goes to the full clean-up.
bool AllPresentAndDistinct(const std::vector<rt::Ref<rt::Transform>>& refs) {
  // The fixed limit lets the list of seen markers live on the stack and caps the pair comparisons
  // at 16 * 15 / 2 = 120.
  constexpr size_t kMostChecked = 16;
  if (refs.size() > kMostChecked) return false;
  std::array<const rt::Transform*, kMostChecked> seen;  // the first i entries, filled as they are checked
  for (size_t i = 0; i < refs.size(); ++i) {
    const rt::Transform* t = refs[i].Get();
    if (!t) return false;
    for (size_t j = 0; j < i; ++j) {
      if (seen[j] == t) return false;
    }
    seen[i] = t;
  }
  return true;
}
}  // namespace

std::span<const rt::EnumEntry> EnumEntries(CustomAI::AnimalState) { return kAnimalStates; }

// NewHeading and ChangeAnimatorStates are also passed as strings to StartSequence, so a rename has
// to change both places.
RT_REGISTER(CustomAI) {
  RT_FIELD(terrain);
  RT_FIELD(objectToPlace);
  RT_FIELD(numberOfObjects);
  RT_FIELD(posMin);
  RT_FIELD(posMax);
  RT_FIELD(posMaxIsTerrainHeight);
  RT_FIELD(HearingRadius);
  RT_FIELD(TimeToChangeAnim);
  RT_FIELD(MinTime);
  RT_FIELD(MaxTime);
  RT_FIELD(TargetsForAI);
  RT_FIELD(directionChangeInterval);
  RT_FIELD(maxHeadingChange);
  RT_FIELD(Head);
  RT_FIELD(IdleSpeed);
  RT_FIELD(WalkSpeed);
  RT_FIELD(FleeSpeed);
  RT_FIELD(RunSpeed);
  RT_FIELD(isIdle);
  RT_FIELD(isWandering);
  RT_FIELD(isFleeing);
  RT_FIELD(FleeToOneTarget);
  RT_FIELD(TargetToFlee);
  RT_FIELD(health);

  RT_MESSAGE(ReceiveEvent);
  RT_OP(RunToTarget);
  RT_OP(switchState);
  RT_OP(UpdateAnimator);
  RT_OP(Damage);
  RT_OP(Dead);
  RT_OP(NewHeading);
  RT_OP(ChangeAnimatorStates);
}

void CustomAI::ConfigurationError(const std::string& what) {
  // Said once per animal: a herd with a missing reference would otherwise fill the log.
  if (reportedError_) return;
  // One flag serves all kinds of problem, so after a missing terrain is logged, a missing agent on
  // the same animal is not.
  reportedError_ = true;
  rt::LogError("CustomAI " + gameObject().Path() + ": " + what);
}

void CustomAI::Awake() {
  Anim = GetComponent<rt::Animator>();
  Agent = GetComponent<rt::NavMeshAgent>();
  heading = static_cast<float>(rt::Random::Range(0, 360));
  transform().SetEulerAngles({0, heading, 0});
  checkOnce = true;
  checkAgainOnce = true;
  RouteHitsToAnimals();
}

void CustomAI::Start() {
  if (rt::Terrain* t = terrain.Get()) {
    terrainWidth = static_cast<int>(t->Size().x);
    terrainLength = static_cast<int>(t->Size().z);
    terrainPosX = static_cast<int>(t->GetPosition().x);
    terrainPosZ = static_cast<int>(t->GetPosition().z);
  } else {
    ConfigurationError("no terrain to place target markers on");
  }

  // Taken before LeaveLevelContainer, since the number comes from the parent's name and the object
  // may have no parent afterwards.
  LevelNumber = LevelNumberOfParent(transform());
  GameManager* manager = GameManager::Instance().Get();
  if (manager) LeaveLevelContainer(transform(), LevelNumber, manager->CurrentLevel);

  StartSequence("ChangeAnimatorStates");
  if (rt::NavMeshAgent* agent = Agent.Get()) {
    agent->updateRotation = true;
    agent->updateUpAxis = true;
  } else {
    ConfigurationError("no NavMeshAgent on the animal");
  }
  if (!Anim) ConfigurationError("no Animator on the animal");
  if (manager) manager->Register(&gameObject());
  else ConfigurationError("no mission controller to register with");

  DeriveState();
  UpdateAnimator();
}

void CustomAI::Update() {
  if (isDead) return;

  if (FleeToOneTarget) {
    TargetDestination = TargetToFlee ? &TargetToFlee->transform() : nullptr;
    DeriveState();
    MoveOrStop();
    // Arrival is judged after MoveOrStop has set this frame's destination. Within 1 m the flags go
    // back to idle, and the next DeriveState yields IdleGrazing, which keeps the agent stopped
    // until the flags change again.
    if (rt::NavMeshAgent* agent = Agent.Get(); agent && agent->RemainingDistance() <= kArrivalDistance) {
      agent->isStopped = true;
      isFleeing = false;
      isIdle = true;
      isWandering = false;
      UpdateAnimator();
    }
  } else {
    // When the list starts empty, the first marker is placed further down, so the sequence starts
    // a frame later; checkOnce keeps it to a single start.
    if (!TargetsForAI.empty() && checkOnce) {
      StartSequence("NewHeading");
      checkOnce = false;
    }
    // Drop markers that are gone, and repeats (the first of each stays), keeping the order.
    if (!AllPresentAndDistinct(TargetsForAI)) KeepFirstOfEach(TargetsForAI);
    // At most one marker is added per frame: having 3 of 5 takes two frames to fill. The counter
    // restarts from the list's length, so the first of these becomes Target4.
    if (static_cast<int>(TargetsForAI.size()) < numberOfObjects) {
      numberOfPlacedObjects = static_cast<int>(TargetsForAI.size());
      PlaceObject();
    }
    DeriveState();
    MoveOrStop();
  }

  AnimationSpeedController();

  // Debug: Return steps through idle, wander, flee, idle...
  if (rt::Input::GetKeyDown(rt::Key::Return)) {
    // Presses give 1, 2, 3, 4, then 1 again; switchState treats 4 and 1 alike, so idle comes twice
    // in a row between fleeing and wandering.
    if (i < kAnimalStateCount) ++i;
    else i = 1;
    switchState(i);
  }
}

// Exactly one flag must be set to get a moving or grazing state. Idle and wandering together give
// Default, and the animal stands still while UpdateAnimator shows it grazing.
void CustomAI::DeriveState() {
  if (isIdle && !isWandering && !isFleeing) animalstate = AnimalState::IdleGrazing;
  else if (!isIdle && isWandering && !isFleeing) animalstate = AnimalState::Wander;
  else if (!isIdle && !isWandering && isFleeing) animalstate = AnimalState::Fleeing;
  else animalstate = AnimalState::Default;
}

void CustomAI::MoveOrStop() {
  rt::NavMeshAgent* agent = Agent.Get();
  if (!agent) return;
  rt::Transform* destination = TargetDestination.Get();
  if ((animalstate == AnimalState::Wander || animalstate == AnimalState::Fleeing) && destination) {
    agent->isStopped = false;
    agent->SetDestination(destination->Position());
  } else {
    agent->isStopped = true;
  }
}

void CustomAI::PlaceObject() {
  if (!objectToPlace) {
    ConfigurationError("no template to copy for target markers (objectToPlace)");
    return;
  }
  const int x = rt::Random::Range(terrainPosX, terrainPosX + terrainWidth);
  const int z = rt::Random::Range(terrainPosZ, terrainPosZ + terrainLength);
  const rt::Vec3 ground{static_cast<float>(x), 0.0f, static_cast<float>(z)};
  // The active terrain, which need not be the one that bounds the markers.
  rt::Terrain* active = rt::Terrain::Active();
  const float y = active ? active->SampleHeight(ground) : 0.0f;
  rt::GameObject* marker = rt::Instantiate(objectToPlace, {ground.x, y, ground.z}, rt::Identity());
  // The list stays short when no copy is made, so Update tries again next frame.
  if (!marker) return;
  TargetsForAI.emplace_back(&marker->transform());
  ++numberOfPlacedObjects;
  marker->name = "Target" + std::to_string(numberOfPlacedObjects);
}

// Speed follows the animation state being played, not animalstate, so the agent changes pace when
// the animator does. A state with none of the four tags leaves the speed as it was.
void CustomAI::AnimationSpeedController() {
  rt::Animator* anim = Anim.Get();
  rt::NavMeshAgent* agent = Agent.Get();
  if (!anim || !agent) return;
  const rt::AnimatorStateInfo state = anim->GetCurrentAnimatorStateInfo(0);
  if (state.IsTag("Walk")) agent->speed = WalkSpeed;
  else if (state.IsTag("Run")) agent->speed = RunSpeed;
  else if (state.IsTag("Idle")) agent->speed = IdleSpeed;
  else if (state.IsTag("Flee")) agent->speed = FleeSpeed;
}

rt::Sequence CustomAI::NewHeading() {
  for (;;) {
    NewHeadingRoutine();
    co_await rt::WaitSeconds(directionChangeInterval);
  }
}

void CustomAI::NewHeadingRoutine() {
  // An emptied list keeps the last destination until markers come back.
  if (isDead || TargetsForAI.empty()) return;
  // The index depends on the integer Range leaving out its upper bound: three markers give 0, 1 or
  // 2. The same marker may be drawn twice running.
  TargetDestination = TargetsForAI[static_cast<size_t>(rt::Random::Range(0, static_cast<int>(TargetsForAI.size())))];
}

rt::Sequence CustomAI::ChangeAnimatorStates() {
  for (;;) {
    if (rt::Animator* anim = Anim.Get()) {
      // The state is read only on waking, so a change of behaviour can take until the end of the
      // current wait to reach these parameters.
      switch (animalstate) {
        case AnimalState::Fleeing:
          anim->SetTrigger("Flee");
          break;
        case AnimalState::Wander:
          anim->SetInteger("WanderingState", rt::Random::Range(0, 3));
          break;
        case AnimalState::IdleGrazing:
          anim->SetInteger("GrazingState", rt::Random::Range(0, 3));
          break;
        case AnimalState::Default:
          break;
      }
    }
    co_await rt::WaitSeconds(static_cast<float>(rt::Random::Range(3, 7)));
  }
}

void CustomAI::ReceiveEvent(rt::GameObject* eventSource) {
  if (!eventSource) return;
  const float distance = rt::Distance(transform().Position(), eventSource->transform().Position());
  // The edge counts as heard: with a radius of 30, a source 30 m away starts the flight and one at
  // 30.5 m does not.
  if (distance <= HearingRadius) RunToTarget();
}

void CustomAI::RunToTarget() {
  isFleeing = true;
  isIdle = false;
  isWandering = false;
  UpdateAnimator();
}

void CustomAI::switchState(int stateVal) {
  switch (stateVal) {
    case 1:
    case 4:
      isIdle = true;
      isWandering = false;
      isFleeing = false;
      break;
    case 2:
      isIdle = false;
      isWandering = true;
      isFleeing = false;
      break;
    case 3:
      isIdle = false;
      isWandering = false;
      isFleeing = true;
      break;
    default:
      return;
  }
  UpdateAnimator();
}

void CustomAI::UpdateAnimator() {
  rt::Animator* anim = Anim.Get();
  if (!anim) return;
  // The first flag set wins, in the order idle, wandering, fleeing; none shows grazing.
  bool grazing = true, wandering = false, fleeing = false;
  if (isIdle) {
  } else if (isWandering) {
    grazing = false;
    wandering = true;
  } else if (isFleeing) {
    grazing = false;
    fleeing = true;
  }
  anim->SetBool("IsGrazing", grazing);
  anim->SetBool("IsWandering", wandering);
  anim->SetBool("IsFleeing", fleeing);
}

void CustomAI::Damage(float DamageAmount) {
  // A hit without a number would leave the health unable to reach zero.
  if (!std::isfinite(DamageAmount)) {
    rt::LogWarning("CustomAI on " + gameObject().Path() + ": ignored a hit of " + std::to_string(DamageAmount) +
                   " damage");
    return;
  }
  // From 50 health, two hits of 30 leave 20 and then -10, which is death. An animal already at 0
  // dies on its next hit with no subtraction.
  if (health > 0) health -= DamageAmount;
  else isDead = true;
  if (health <= 0) {
    isDead = true;
    Dead();
  }
}

void CustomAI::Dead() {
  // Hits can still arrive through Damage while the corpse remains; this guard, cleared below,
  // keeps the kill count and the destruction to one each.
  if (!checkAgainOnce) return;
  if (rt::NavMeshAgent* agent = Agent.Get()) {
    agent->speed = 0;
    agent->isStopped = true;
    agent->SetEnabled(false);
  }
  if (rt::Animator* anim = Anim.Get()) {
    anim->SetBool("IsGrazing", false);
    anim->SetBool("IsWandering", false);
    anim->SetBool("IsFleeing", false);
    anim->SetTrigger("IsDead");
  }
  const std::string& tag = gameObject().tag;
  // "Enemy" may stand anywhere in the tag, but the other name must match whole; animals with
  // different tags die without adding to the count.
  if (tag.find("Enemy") != std::string::npos || tag == "GazzelleToShoot") {
    if (GameManager* manager = GameManager::Instance().Get()) manager->KilledByPlayer++;
  }
  isFleeing = false;
  isIdle = false;
  isWandering = false;
  checkAgainOnce = false;
  rt::Destroy(&gameObject(), kCorpseSeconds);
}

}  // namespace game
