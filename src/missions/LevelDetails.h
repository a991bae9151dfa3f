#pragma once
// The record of one level of the gameplay scene: which goals the mission has, which objects,
// cameras and panels belong to it, and the messages it shows in order. Designers fill one
// record per level in the mission controller; the logic reads it and writes back only the
// run-time requests noted below (SpawnEnemies, EnemiesGroup, MiniMapPlayer, LevelPlayer).

#include "missions/LevelLook.h"
#include "platform/camera/Camera.h"
#include "platform/core/Engine.h"
#include "platform/ui/Image.h"

#include <string>
#include <vector>

namespace game {

// The enemies of one wave.
struct EnemyGroups {
  std::vector<rt::Ref<rt::GameObject>> EnemyGroupsArray;

  // Activates every enemy of the wave, in order.
  void ActivateEnemies();

  RT_RECORD(EnemyGroups) { RT_FIELD(EnemyGroupsArray); }
};

struct LevelDetails {
  bool isTimeLevel = false;      // the mission has a time limit (and shows the time panel)
  float LevelTime = 0;           // the time limit (s)
  bool isKillsLevel = false;     // completed by reaching NumbersToKill
  int NumbersToKill = 0;
  bool AdditionalGoal = false;   // not read by the mission logic
  std::vector<rt::Ref<rt::GameObject>> AdditionalObjectsToActivate;
  bool DoChangePositionInStart = false;  // move LevelPlayer to PlayerPosition on creation
  rt::Ref<rt::Transform> PlayerPosition;
  bool UseTreeColliders = false;  // not read by the mission logic
  bool IsLevel1 = false;          // the training level
  rt::Ref<rt::Camera> ThirdPersonCam;
  rt::Ref<rt::Camera> CutSceneCam;
  rt::Ref<rt::GameObject> HealthRestorePanel;
  bool UseMainPlayer = false;     // LevelPlayer becomes the controller's MainPlayer
  rt::Ref<rt::GameObject> LevelPlayer;
  rt::Ref<rt::GameObject> MiniMapPlayer;  // what the mini-map follows; empty: LevelPlayer
  rt::Ref<rt::GameObject> GamePlayPanel;
  bool IsUserQuadBikeLevel = false;  // the level starts on the quad bike
  rt::Ref<rt::GameObject> QuadBikePlayer;
  bool SpawnEnemies = false;      // request to switch Enemies on (scene or run time)
  std::vector<rt::Ref<rt::GameObject>> Enemies;
  bool EnemiesGroup = false;      // scene: wave level; run time: release the next wave now
  std::vector<EnemyGroups> EnemyGroupsObj;
  rt::Ref<rt::Image> Health;      // the training level's health bar
  float Timer = 0;                // not read by the mission logic
  std::vector<rt::Ref<rt::GameObject>> ObjectsToEnable;
  std::vector<rt::Ref<rt::GameObject>> ObjectsToDisable;
  bool showOnStart = false;       // GameEndTrigger active from the start
  rt::Ref<rt::GameObject> GameEndTrigger;
  rt::Ref<rt::GameObject> NextButton;
  rt::Ref<rt::GameObject> HealthButton;
  std::vector<std::string> Message;  // the mission messages, in the order they are shown
  rt::Ref<LevelLook> Look;        // the level's own sky and sunlight; empty: the scene's

  // The record's own first-frame set-up.
  void CallStart();
  // Revives the level's player and shows the next message.
  void RestoreHealth();
  // Activates every entry of Enemies that is not active.
  void EnableEnemies();
  // Hands control back after a cut-scene: on the second level the animals tagged "Enemy"
  // flee, the in-play panel returns and the proceed button (NextButton) goes; on the training
  // level the next message shows (and with the fourth the proceed button goes and the health
  // button and the end trigger come); the third-person camera comes on.
  void EnableTPC();
  // Shows the in-play panel.
  void GetCotrolBack();
  // Shows the health restore panel.
  void RestoreHealthPanel();
  // After the second level's death event: the cut-scene camera takes over from the
  // third-person camera, and the player's controls go (GiveCotrolToAI).
  void Level2Specific();
  // Deactivates the level's in-play controls and display.
  void GiveCotrolToAI();

  RT_RECORD(LevelDetails) {
    RT_FIELD(isTimeLevel);
    RT_FIELD(LevelTime);
    RT_FIELD(isKillsLevel);
    RT_FIELD(NumbersToKill);
    RT_FIELD(AdditionalGoal);
    RT_FIELD(AdditionalObjectsToActivate);
    RT_FIELD(DoChangePositionInStart);
    RT_FIELD(PlayerPosition);
    RT_FIELD(UseTreeColliders);
    RT_FIELD(IsLevel1);
    RT_FIELD(ThirdPersonCam);
    RT_FIELD(CutSceneCam);
    RT_FIELD(HealthRestorePanel);
    RT_FIELD(UseMainPlayer);
    RT_FIELD(LevelPlayer);
    RT_FIELD(MiniMapPlayer);
    RT_FIELD(GamePlayPanel);
    RT_FIELD(IsUserQuadBikeLevel);
    RT_FIELD(QuadBikePlayer);
    RT_FIELD(SpawnEnemies);
    RT_FIELD(Enemies);
    RT_FIELD(EnemiesGroup);
    RT_FIELD(EnemyGroupsObj);
    RT_FIELD(Health);
    RT_FIELD(Timer);
    RT_FIELD(ObjectsToEnable);
    RT_FIELD(ObjectsToDisable);
    RT_FIELD(showOnStart);
    RT_FIELD(GameEndTrigger);
    RT_FIELD(NextButton);
    RT_FIELD(HealthButton);
    RT_FIELD(Message);
    RT_FIELD(Look);
  }
};

// Activates or deactivates an object a record names; an empty reference is left alone.
void SetActiveIfPresent(const rt::Ref<rt::GameObject>& object, bool active);

}  // namespace game
