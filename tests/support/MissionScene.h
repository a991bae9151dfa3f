#pragma once
// A small gameplay scene built in code: a mission controller with its panels, labels, track
// pad and bomb button, and one root object per level, each holding a player character and a
// few enemies (the record's Enemies). Tests fill the level records they need, optionally add
// the shared main player and the camera rig, call Build(), then run frames with a fixed frame
// time. Each scene has its own engine and its own in-memory preference store.

#include "menu/MainMenuManager.h"
#include "missions/FadeBlack.h"
#include "missions/GameManager.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/input/TouchTrackPad.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/shooter/CharacterMotor.h"
#include "platform/shooter/ThirdPersonCamera.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

struct LevelObjects {
  rt::GameObject* root = nullptr;
  rt::GameObject* player = nullptr;
  std::vector<rt::GameObject*> enemies;
};

class MissionScene {
 public:
  static constexpr float kFrame = 0.2f;

  MissionScene() : store_(rt::PreferenceStore::OpenInMemory()), prefs_(*store_) {
    engine.BeginCreation();
    controllerObject = engine.CreateObject("GameManager");
    ui = engine.CreateObject("UI");
    messageBox = Panel("MessageBox", false);
    messageText = engine.CreateObject("MessageText", &ui->transform())->AddComponent<rt::Text>();
    timePanel = Panel("TimePanel", true);
    timer = engine.CreateObject("Timer", &timePanel->transform())->AddComponent<rt::Text>();
    fade = Panel("Fade", false);
    fadeImage = fade->AddComponent<rt::Image>();
    fadeImage->color = {0, 0, 0, 0};
    fade->AddComponent<game::FadeBlack>()->m_Image = fadeImage;
    completedPanel = Panel("Completed", false);
    failedPanel = Panel("Failed", false);
    rateUsPanel = Panel("RateUs", false);
    ridingControls = Panel("RidingControls", true);
    walkingControls = Panel("WalkingControls", true);
    trackPad = engine.CreateObject("TrackPad", &walkingControls->transform())->AddComponent<rt::TouchTrackPad>();
    bombButton = engine.CreateObject("BombButton", &walkingControls->transform());
  }

  // Adds a level root "LevelN" with a player and `enemyCount` inactive enemies, which are
  // also the record's Enemies.
  game::LevelDetails& AddLevel(int enemyCount = 0) {
    LevelObjects objects;
    int n = static_cast<int>(levels.size()) + 1;
    objects.root = engine.CreateObject("Level" + std::to_string(n));
    objects.player = engine.CreateObject("Player", &objects.root->transform());
    objects.player->AddComponent<rt::CharacterMotor>();
    for (int i = 0; i < enemyCount; ++i) {
      rt::GameObject* e = engine.CreateObject("Enemy" + std::to_string(i), &objects.root->transform());
      e->SetActive(false);
      objects.enemies.push_back(e);
    }
    levels.push_back(objects);
    records.emplace_back();
    records.back().LevelPlayer = objects.player;
    for (rt::GameObject* e : objects.enemies) records.back().Enemies.emplace_back(e);
    records.back().Message = {"Level " + std::to_string(n) + " begins"};
    return records.back();
  }

  // The player character levels with UseMainPlayer share, outside every level's root; the
  // controller's MainPlayer once built.
  rt::GameObject* AddMainPlayer() {
    mainPlayer = engine.CreateObject("MainPlayer");
    mainPlayer->AddComponent<rt::CharacterMotor>();
    return mainPlayer;
  }

  // The third-person camera rig levels name as ThirdPersonCam; made on first use.
  rt::Camera* CameraRig() {
    if (!cameraRig) {
      rt::GameObject* rig = engine.CreateObject("CameraRig");
      cameraRig = rig->AddComponent<rt::Camera>();
      follow = rig->AddComponent<rt::ThirdPersonCamera>();
    }
    return cameraRig;
  }

  // Adds the controller with the records filled so far, lets `configure` set its other
  // fields as a scene file would, and awakes the scene.
  game::GameManager& Build(const std::function<void(game::GameManager&)>& configure = {}) {
    manager = controllerObject->AddComponent<game::GameManager>();
    manager->FadeInOut = fade;
    manager->MessageBox = messageBox;
    manager->MessageText = messageText;
    manager->Timer = timer;
    manager->GameCompletedPanel = completedPanel;
    manager->GameFailedPanel = failedPanel;
    manager->RateUsPanel = rateUsPanel;
    manager->QuadBikeControlsPanel = ridingControls;
    manager->PlayerControlsPanel = walkingControls;
    manager->TppTrackPad = trackPad;
    manager->BombDisposeButton = bombButton;
    if (mainPlayer) SetMainPlayer(*manager, mainPlayer);
    for (auto& l : levels) manager->LevelObjects.emplace_back(l.root);
    manager->level = records;
    if (configure) configure(*manager);
    engine.EndCreation();
    return *manager;
  }

  game::LevelDetails& Record() { return manager->Level(); }
  void Frames(int n) { engine.RunFrames(n, kFrame); }

  rt::GameObject* Panel(const std::string& name, bool active) {
    rt::GameObject* o = engine.CreateObject(name, &ui->transform());
    o->SetActive(active);
    return o;
  }

  // MainPlayer is the controller's own; it is set through the type registry, as a scene
  // file sets it.
  static void SetMainPlayer(game::GameManager& gm, rt::GameObject* player) {
    const rt::TypeInfo* declaredBy = nullptr;
    const rt::FieldInfo* field = gm.Type().FindField("MainPlayer", &declaredBy);
    field->type->setRef(declaredBy->FieldAddress(gm, *field), player);
  }

  // The store is installed before the engine exists and outlives it.
  std::unique_ptr<rt::PreferenceStore> store_;
  rt::ScopedPlayerPrefs prefs_;

 public:
  rt::Engine engine;
  rt::LogCapture log;
  rt::GameObject* controllerObject = nullptr;
  rt::GameObject* ui = nullptr;
  rt::GameObject* messageBox = nullptr;
  rt::Text* messageText = nullptr;
  rt::GameObject* timePanel = nullptr;
  rt::Text* timer = nullptr;
  rt::GameObject* fade = nullptr;
  rt::Image* fadeImage = nullptr;
  rt::GameObject* completedPanel = nullptr;
  rt::GameObject* failedPanel = nullptr;
  rt::GameObject* rateUsPanel = nullptr;
  rt::GameObject* ridingControls = nullptr;
  rt::GameObject* walkingControls = nullptr;
  rt::TouchTrackPad* trackPad = nullptr;     // on the walking controls
  rt::GameObject* bombButton = nullptr;      // on the walking controls, shown until the first frame
  rt::GameObject* mainPlayer = nullptr;      // AddMainPlayer
  rt::Camera* cameraRig = nullptr;           // CameraRig
  rt::ThirdPersonCamera* follow = nullptr;   // the rig's follow behaviour
  std::vector<LevelObjects> levels;
  std::vector<game::LevelDetails> records;
  game::GameManager* manager = nullptr;
};

}  // namespace testsupport
