#pragma once
// A small gameplay scene built in code: a mission controller with its panels and labels,
// and one root object per level, each holding a player character and a few enemies. Tests
// fill the level records they need, call Build(), then run frames with a fixed frame time.
// Each scene has its own engine and its own in-memory preference store.

#include "menu/MainMenuManager.h"
#include "missions/FadeBlack.h"
#include "missions/GameManager.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/shooter/CharacterMotor.h"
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
  }

  // Adds a level root "LevelN" with a player and `enemyCount` inactive enemies.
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
    records.back().Message = {"Level " + std::to_string(n) + " begins"};
    return records.back();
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
  std::vector<LevelObjects> levels;
  std::vector<game::LevelDetails> records;
  game::GameManager* manager = nullptr;
};

}  // namespace testsupport
