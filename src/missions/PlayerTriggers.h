#pragma once
// A trigger volume of the level world that turns who enters it into a mission event.
//
// It has no settings: the trigger object's own name and tag choose what it does.
//   - named exactly "PlantTimeBomb": the player walking in leaves the trigger's first child
//     (the player's bomb) in the world and shows the bomb button and the next message;
//   - tagged "EnemyTriggerGameEnd": a collider whose root object (the topmost, so an enemy
//     meant to end the mission stands at the top of the scene, not under a level's root) is
//     tagged "Enemy" fails the mission; the player is ignored;
//   - any other: a collider whose own object is tagged "Player" completes the mission;
//   - named with "InstantiatePlayer" and entered by anything else (the quad bike): the rider
//     gets off and walks on from where the entering collider is.
// Every effect spends the trigger by switching its object off, so a trigger acts once while
// it stays active; switching it on again arms it again. The mission controller is reached
// through GameManager::Instance; without one the trigger logs and does nothing.
// Main thread only, called after the physics step.

#include "platform/core/Engine.h"

namespace game {

class PlayerTriggers : public rt::Behaviour {
  RT_COMPONENT(PlayerTriggers, rt::Behaviour)
 public:
  static constexpr std::string_view kPlantBombName = "PlantTimeBomb";
  static constexpr std::string_view kEnemyEndTag = "EnemyTriggerGameEnd";
  static constexpr std::string_view kHandOverName = "InstantiatePlayer";

  void OnTriggerEnter(rt::Collider& other) override;

 private:
  void PlaceBomb();
  void Spend(std::string_view what);
};

}  // namespace game
