/*
 * Turns a collider entering a trigger volume into a mission result or a story step. OnTriggerEnter
 * tries the trigger's own name and tag first and then the tag of what entered, and the first case
 * that fits ends the search. Outcomes reach the mission controller as flags or calls, and Spend
 * then logs the event and switches the trigger off.
 */
#include "missions/PlayerTriggers.h"

#include "missions/GameManager.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"

namespace game {

RT_REGISTER(PlayerTriggers) {}

void PlayerTriggers::OnTriggerEnter(rt::Collider& other) {
  GameManager* manager = GameManager::Instance().Get();
  if (!manager) {
    rt::LogWarning("PlayerTriggers: " + gameObject().Path() + " was entered with no mission controller running");
    return;
  }
  const rt::GameObject& self = gameObject();
  const rt::GameObject& entered = other.gameObject();

  // The bomb mark only listens to the player, whatever else its tag says.
  if (self.name == kPlantBombName) {
    if (entered.CompareTag("Player")) PlaceBomb();
    return;
  }
  // The enemies' goal: only an enemy, reached through any part of it, ends the mission.
  if (self.CompareTag(kEnemyEndTag)) {
    rt::Transform* root = other.transform().Root();
    if (root && root->gameObject().CompareTag("Enemy")) {
      manager->GameFailed = true;
      Spend("reached by " + root->gameObject().name + ": the mission fails");
    }
    // Returns for non-enemies too; otherwise a player crossing the enemies' goal would fall
    // through to the test below and complete the mission.
    return;
  }
  if (entered.CompareTag("Player")) {
    manager->GameCompleted = true;
    Spend("reached by the player: the mission is completed");
    return;
  }
  // A substring match, so "InstantiatePlayer (2)" counts as well.
  if (self.name.find(kHandOverName) != std::string::npos) {
    manager->EnablePlayerQuad(&other.gameObject());
    Spend("reached by " + entered.name + ": the player walks on");
  }
}

void PlayerTriggers::PlaceBomb() {
  // Dereferenced unchecked because OnTriggerEnter, the caller, has already returned if there is no
  // controller.
  GameManager& manager = *GameManager::Instance();
  rt::Transform& self = transform();
  // Both checks come before any change, so a failed one leaves the trigger armed and the bomb
  // untouched.
  if (self.Children().empty()) {
    rt::LogError("PlayerTriggers: " + gameObject().Path() + " has no child to place as the player's bomb");
    return;
  }
  if (!manager.BombDisposeButton) {
    rt::LogError("PlayerTriggers: " + gameObject().Path() +
                 " places a bomb but the mission controller has no BombDisposeButton to set it off");
    return;
  }
  // The bomb stays where it lies when its mark goes.
  rt::GameObject& bomb = self.Children().front()->gameObject();
  bomb.SetActive(true);
  // Must precede Spend: still a child, the bomb would vanish along with the deactivated mark.
  bomb.transform().SetParent(nullptr, true);
  Spend("reached by the player: " + bomb.name + " is placed");
  manager.BombDisposeButton->SetActive(true);
  manager.DisplayMessage();
}

void PlayerTriggers::Spend(std::string_view what) {
  rt::LogEvent("trigger", gameObject().Path() + " " + std::string(what));
  gameObject().SetActive(false);
}

}  // namespace game
