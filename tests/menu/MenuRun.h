#pragma once
// The bundled game as the menu tests run it: its own engine with the standard systems, an
// empty preference store in memory, the log captured, and the process-wide values of the
// menu, the shop and the mission controller put back afterwards. Helpers reach objects of
// the active scene by path and click or tap its widgets.

#include "menu/MainMenuManager.h"
#include "menu/WeaponHandler.h"
#include "missions/GameManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/scene/SceneManager.h"
#include "platform/setup/StandardSystems.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace menutest {

using game::GameManager;
using game::MainMenuManager;
using game::WeaponHandler;

inline constexpr float kDt = 0.02f;  // frame time of every scenario (s)
inline constexpr const char* kSelection = "MenuRoot/LevelSelectionPanel";
inline constexpr const char* kLevels = "MenuRoot/LevelSelectionPanel/ScrollSnap/Content";
inline constexpr const char* kShopSelection = "MenuRoot/WeaponShopPanel/GunSelectionPanel";

inline std::string LevelPath(int level) {
  int page = (level - 1) / MainMenuManager::kLevelsPerPage + 1;
  return std::string(kLevels) + "/Season" + std::to_string(page) + "/Level" + std::to_string(level);
}

// One run of the bundled game with its own engine and an empty preference store in memory.
struct MenuRun {
  std::unique_ptr<rt::PreferenceStore> store = rt::PreferenceStore::OpenInMemory();
  rt::ScopedPlayerPrefs prefs{*store};
  rt::Engine engine;
  rt::LogCapture log;

  MenuRun() { rt::InstallStandardSystems(engine); }

  // Loads the menu; nothing of it has started yet.
  void Load() {
    auto result = engine.Get<rt::SceneManager>().LoadScene("MainMenu");
    ASSERT_TRUE(result.Ok()) << result.Error();
  }
  // Loads the menu and runs its first frame.
  void Open() {
    Load();
    engine.Frame(kDt);
  }
  // Main screen -> level 1 -> the shop, as the player goes, and the shop's first frame.
  WeaponHandler& OpenShop() {
    Open();
    Click("MenuRoot/MainPanel/Play");
    Click(LevelPath(1));
    Click(std::string(kSelection) + "/Start");
    engine.Frame(kDt);
    return Shop();
  }
  WeaponHandler& Shop() { return Get<WeaponHandler>("MenuRoot/WeaponShopPanel"); }
  MainMenuManager& Menu() { return *engine.FindObjectOfType<MainMenuManager>(); }

  // Any object of the active scene by path, active or not.
  rt::GameObject* At(const std::string& path) const {
    size_t slash = path.find('/');
    std::string root = path.substr(0, slash);
    for (rt::GameObject* o : const_cast<rt::Engine&>(engine).ActiveScene().Roots()) {
      if (o->name != root) continue;
      if (slash == std::string::npos) return o;
      rt::Transform* t = o->transform().Find(path.substr(slash + 1));
      return t ? &t->gameObject() : nullptr;
    }
    return nullptr;
  }
  template <class T>
  T& Get(const std::string& path) {
    rt::GameObject* o = At(path);
    EXPECT_NE(o, nullptr) << path;
    T* c = o ? o->GetComponent<T>() : nullptr;
    EXPECT_NE(c, nullptr) << path;
    return *c;
  }
  bool Active(const std::string& path) const {
    rt::GameObject* o = At(path);
    return o && o->ActiveInHierarchy();
  }
  std::string TextAt(const std::string& path) { return Get<rt::Text>(path).text; }
  // A click on a button, as a test or scripted input does it.
  void Click(const std::string& path) {
    EXPECT_TRUE(Get<rt::Button>(path).Click()) << path << " should take the click";
  }
  // A tap at the middle of a widget's rectangle, which must reach that widget.
  void Tap(const std::string& path) {
    rt::Vec2 middle = Get<rt::RectTransform>(path).CanvasRect().Center();
    auto& events = engine.Get<rt::EventSystem>();
    ASSERT_EQ(events.HandlerAt(middle), At(path)) << "a tap on " << path << " reaches another widget";
    events.Tap(middle);
  }
  // The level buttons whose "Selector" marker shows.
  std::vector<int> LevelsWithMarker() {
    std::vector<int> shown;
    for (int level = 1; At(LevelPath(level)); ++level) {
      if (Active(LevelPath(level) + "/Selector")) shown.push_back(level);
    }
    return shown;
  }
  std::string MarkerSprite(int level) { return Get<rt::Image>(LevelPath(level) + "/Selector").sprite.name; }
  bool StartOpen() { return Get<rt::Button>(std::string(kSelection) + "/Start").interactable; }
  int RunUntilScene(const std::string& name, float seconds) {
    int frames = 0;
    while (engine.ActiveScene().name != name && frames < seconds / kDt) {
      engine.Frame(kDt);
      ++frames;
    }
    return frames;
  }
};

}  // namespace menutest
