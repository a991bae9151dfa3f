// The mission's side of deaths in the shooter framework. The framework reports, in this
// order for one death: an enemy soldier's death (its brain, while the death is handled),
// then the kill of the character; some seconds after the player's death, its reset. The
// controller subscribes to all three while it is enabled.

#include "missions/GameManager.h"
#include "platform/core/Log.h"
#include "platform/services/MiniMapMarker.h"

namespace game {

void GameManager::AddtionalGoalsActivation() {
  for (auto& object : Level().AdditionalObjectsToActivate) SetActiveIfPresent(object, true);
}

void GameManager::OnSoldierDied(rt::SoldierBrain* soldier) {
  if (!soldier) return;
  const std::string& name = soldier->gameObject().name;
  LevelDetails& record = Level();
  if (!record.IsLevel1) {
    // The soldier that opens the next stage of the mission.
    if (soldier->useDeathEvent && soldier->EnemyToFleeActivate) {
      soldier->EnemyToFleeActivate->SetActive(true);
      DisplayMessage();
      // Only the second level follows its opening stage with a cut-scene; elsewhere the
      // player goes on under his own camera.
      if (CurrentLevel == 1) Level().Level2Specific();
      rt::Log(name + "====== death event called");
    }
    // The kill is counted after this, so this is the death that reaches the goal.
    if (KilledByPlayer >= Level().NumbersToKill - 1 && soldier->useDeathEvent) {
      AddtionalGoalsActivation();
      DisplayMessage();
      rt::Log(name + "====== death event called 2");
    }
  }
  if (auto* marker = soldier->gameObject().GetComponent<rt::MiniMapMarker>()) marker->active = false;
}

void GameManager::OnCharacterKilled(rt::GameObject* character) {
  if (!character || character->tag.find("Enemy") == std::string::npos) return;
  ++KilledByPlayer;
  rt::Log("Enemy Killed");
}

void GameManager::OnDeathResetDue(rt::GameObject*) {
  // On the training level the player is revived by the health restore instead.
  if (!Level().IsLevel1) GameFailed = true;
}

}  // namespace game
