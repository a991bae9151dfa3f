#include "missions/LevelDetails.h"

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
  SetActiveIfPresent(GameEndTrigger, showOnStart);
}

void LevelDetails::RestoreHealth() {
  if (LevelPlayer) {
    if (auto* motor = LevelPlayer->GetComponent<rt::CharacterMotor>()) motor->isAlive = true;
  }
  if (GameManager* manager = GameManager::Instance().Get()) manager->DisplayMessage();
}

void LevelDetails::EnableEnemies() {
  for (auto& enemy : Enemies) {
    if (enemy && !enemy->ActiveSelf()) enemy->SetActive(true);
  }
}

}  // namespace game
