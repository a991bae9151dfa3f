#pragma once
// The bundled game as the player gets it: a fresh engine with the standard systems, an
// in-memory preference store, and one of the bundled scenes loaded through the scene
// manager. Tests that run the real gameplay or menu scene share this runner.

#include "menu/MainMenuManager.h"
#include "missions/GameManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/scene/SceneManager.h"
#include "platform/setup/StandardSystems.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace testsupport {

struct BundledGame {
  std::unique_ptr<rt::PreferenceStore> store = rt::PreferenceStore::OpenInMemory();
  rt::ScopedPlayerPrefs prefs{*store};
  rt::Engine engine;
  rt::LogCapture log;
  float frame = 0.02f;  // fixed frame time (s)

  // `seed`: the run's random numbers, as `wildrun run --seed` sets them.
  explicit BundledGame(uint64_t seed = rt::EngineSettings{}.seed) : engine(Seeded(seed)) { rt::InstallStandardSystems(engine); }
  static rt::EngineSettings Seeded(uint64_t seed) {
    rt::EngineSettings settings;
    settings.seed = seed;
    return settings;
  }

  // Loads the gameplay scene on level `levelNumber`; the mission controller, or null.
  game::GameManager* PlayLevel(int levelNumber) {
    game::MainMenuManager::LevelNumber() = levelNumber;
    Load("GamePlay");
    return game::GameManager::Instance().Get();
  }
  void Load(const std::string& scene) {
    auto result = engine.Get<rt::SceneManager>().LoadScene(scene);
    EXPECT_TRUE(result.Ok()) << result.Error();
  }
  void RunFor(float seconds) { engine.RunFrames(static_cast<int>(std::lround(seconds / frame)), frame); }
  // Runs frames until the active scene is `name`, at most `seconds`; returns the frames run.
  // `beforeFrame` runs before each of them.
  int RunUntilScene(const std::string& name, float seconds, const std::function<void()>& beforeFrame = {}) {
    int frames = 0;
    while (engine.ActiveScene().name != name && frames < seconds / frame) {
      if (beforeFrame) beforeFrame();
      engine.Frame(frame);
      ++frames;
    }
    return frames;
  }
};

}  // namespace testsupport
