/*
 * Switches a level's panels, cameras, buttons and enemies at the turning points of its mission,
 * through the references held in its record. CallStart sets the opening state; on the second level
 * Level2Specific gives the view to the cut-scene camera and hides the in-play panel, and EnableTPC
 * brings the panel and the third-person camera back. Messages and fleeing animals need the running
 * GameManager; without one EnableTPC changes nothing at all.
 */
#include "missions/LevelDetails.h"

#include "missions/ByName.h"
#include "missions/GameManager.h"
#include "platform/shooter/CharacterMotor.h"

namespace game {

void SetActiveIfPresent(const rt::Ref<rt::GameObject>& object, bool active) {
  if (rt::GameObject* o = object.Get()) o->SetActive(active);
}

void EnemyGroups::ActivateEnemies() {
  for (auto& enemy : EnemyGroupsArray) SetActiveIfPresent(enemy, true);
}

void LevelDetails::CallStart() {
  if (IsLevel1) {
    if (ThirdPersonCam) ThirdPersonCam->gameObject().SetActive(false);
    SetActiveIfPresent(GamePlayPanel, false);
    SetActiveIfPresent(HealthRestorePanel, false);
  }
  // Applies to every record, not just the training level: with showOnStart false the trigger is
  // hidden even if the scene left it active.
  SetActiveIfPresent(GameEndTrigger, showOnStart);
}

void LevelDetails::RestoreHealth() {
  // GameManager::OnDeathResetDue does not fail the mission on a training level, so setting isAlive
  // here is what lets the player go on.
  if (LevelPlayer) {
    if (auto* motor = LevelPlayer->GetComponent<rt::CharacterMotor>()) motor->isAlive = true;
  }
  if (GameManager* manager = GameManager::Instance().Get()) manager->DisplayMessage();
}

void LevelDetails::Level2Specific() {
  if (ThirdPersonCam) ThirdPersonCam->gameObject().SetActive(false);
  if (CutSceneCam) CutSceneCam->gameObject().SetActive(true);
  GiveCotrolToAI();
}

void LevelDetails::GiveCotrolToAI() { SetActiveIfPresent(GamePlayPanel, false); }

void LevelDetails::EnableEnemies() {
  for (auto& enemy : Enemies) {
    if (enemy && !enemy->ActiveSelf()) enemy->SetActive(true);
  }
}


void LevelDetails::EnableTPC() {
  GameManager* manager = GameManager::Instance().Get();
  if (!manager) return;
  if (manager->CurrentLevel == 1) {
    manager->FadeIn(true);
    GetCotrolBack();
    // The opening is over: its proceed button has nothing left to move on.
    SetActiveIfPresent(NextButton, false);
    // Every animal tagged "Enemy" runs at once; the noise that sends them to their target
    // follows 2 s later, once per such animal.
    const size_t count = manager->listeners.size();
    for (size_t i = 0; i < count; ++i) {
      rt::GameObject* listener = manager->listeners[i].Get();
      if (!listener || !listener->CompareTag("Enemy")) continue;
      if (rt::Component* animal = ComponentNamed(*listener, "CustomAI")) {
        SetBoolNamed(*animal, "isWandering", false);
        SetBoolNamed(*animal, "isFleeing", true);
        SetBoolNamed(*animal, "isIdle", false);
        CallNamed(*animal, "UpdateAnimator");
      }
      manager->Invoke("FleetoTargetEnabled", 2.0f);
    }
  } else if (manager->CurrentLevel == 0) {
    manager->DisplayMessage();
    // Tested after DisplayMessage, so the comparison sees the value that call leaves behind.
    if (manager->MessageToDisplay == 3) {
      SetActiveIfPresent(NextButton, false);
      SetActiveIfPresent(HealthButton, true);
      SetActiveIfPresent(GameEndTrigger, true);
    }
    for (auto& enemy : Enemies) {
      if (enemy && enemy->ActiveSelf()) enemy->SetActive(false);
    }
  }
  // Levels past the second match neither branch above and get only their camera back.
  if (ThirdPersonCam) ThirdPersonCam->gameObject().SetActive(true);
}

void LevelDetails::GetCotrolBack() { SetActiveIfPresent(GamePlayPanel, true); }

void LevelDetails::RestoreHealthPanel() { SetActiveIfPresent(HealthRestorePanel, true); }

}  // namespace game
