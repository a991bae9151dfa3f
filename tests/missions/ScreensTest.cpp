// What the player sees around play: pause, the end screens with unlocking and the rate-us
// prompt, and the ways out of the gameplay scene through the loading screen.

#include "menu/AdsManager.h"
#include "platform/app/Application.h"
#include "platform/scene/SceneManager.h"
#include "platform/setup/StandardSystems.h"
#include "platform/ui/Button.h"
#include "support/BundledGame.h"
#include "support/MissionScene.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using testsupport::MissionScene;

TEST(ScreensTest, PauseUsesATinyTimeScaleAndResumeRestoresIt) {
  MissionScene s;
  s.AddLevel();
  s.Build();
  s.manager->PauseGame();
  EXPECT_FLOAT_EQ(s.engine.TimeScale(), 1e-15f);
  s.manager->ResumeGame();
  EXPECT_FLOAT_EQ(s.engine.TimeScale(), 1.0f);
}

TEST(ScreensTest, CompletingALevelUnlocksTheNextOnlyFromTheHighestOpenLevel) {
  struct Case {
    int level;     // 1-based level completed
    int unlocked;  // "LevelsUnlocked" before
    int after;
  };
  for (const Case& c : {Case{1, 1, 2}, Case{1, 5, 5}, Case{4, 4, 5}, Case{3, 0, 4}}) {
    MissionScene s;
    for (int i = 0; i < 4; ++i) s.AddLevel();
    if (c.unlocked) rt::PlayerPrefs::SetInt("LevelsUnlocked", c.unlocked);
    game::MainMenuManager::LevelNumber() = c.level;
    s.Build();
    s.manager->MissionCompleted();
    EXPECT_EQ(rt::PlayerPrefs::GetInt("LevelsUnlocked"), c.after) << "level " << c.level << " with " << c.unlocked;
    EXPECT_TRUE(s.completedPanel->ActiveSelf());
  }
}

TEST(ScreensTest, RateUsPromptOpensOnLevelsSixAndElevenUntilRated) {
  struct Case {
    int level;
    bool ratedBefore;
    bool prompt;
  };
  for (const Case& c : {Case{6, false, true}, Case{11, false, true}, Case{7, false, false}, Case{6, true, false},
                        Case{5, false, false}}) {
    MissionScene s;
    for (int i = 0; i < 11; ++i) s.AddLevel();
    if (c.ratedBefore) rt::PlayerPrefs::SetInt("RateUs", 1);
    game::MainMenuManager::LevelNumber() = c.level;
    s.Build();
    s.manager->MissionCompleted();
    EXPECT_EQ(s.rateUsPanel->ActiveSelf(), c.prompt) << "level " << c.level << (c.ratedBefore ? " after rating" : "");
    if (c.prompt) {
      s.manager->RateUs();
      EXPECT_EQ(rt::PlayerPrefs::GetInt("RateUs"), 1);
      EXPECT_EQ(rt::Application::OpenedUrls().size(), 1u) << "the store page opens";
    }
  }
}

TEST(ScreensTest, LoadingScreenShowsProgressAndFillsUpPastNinetyPercent) {
  struct Case {
    float progress;
    const char* text;
    float fill;
  };
  MissionScene s;
  rt::GameObject* loading = s.Panel("Loading", false);
  auto* bar = s.engine.CreateObject("Bar", &loading->transform())->AddComponent<rt::Image>();
  auto* circle = s.engine.CreateObject("Circle", &loading->transform())->AddComponent<rt::Image>();
  auto* text = s.engine.CreateObject("Text", &loading->transform())->AddComponent<rt::Text>();
  s.AddLevel();
  s.Build([&](game::GameManager& gm) {
    gm.loadingBar = bar;
    gm.LoadingCicle = circle;
    gm.LoadingText = text;
  });
  for (const Case& c : {Case{0, "0 %", 0}, Case{0.45f, "45 %", 0.45f}, Case{0.456f, "46 %", 0.456f},
                        Case{0.89f, "89 %", 0.89f}, Case{0.9f, "100 %", 1}}) {
    s.manager->ShowLoadingProgress(c.progress);
    EXPECT_EQ(text->text, c.text) << c.progress;
    EXPECT_FLOAT_EQ(bar->fillAmount, c.fill) << c.progress;
    EXPECT_FLOAT_EQ(circle->fillAmount, c.fill) << c.progress;
  }
}

// The bundled gameplay scene, loaded for real through the scene manager.
struct BundledRun : testsupport::BundledGame {
  explicit BundledRun(int levelNumber) { EXPECT_NE(PlayLevel(levelNumber), nullptr); }
  game::GameManager& Manager() { return *game::GameManager::Instance().Get(); }
  void Click(const std::string& path) {
    rt::GameObject* o = engine.Find(path);
    ASSERT_NE(o, nullptr) << path;
    o->GetComponent<rt::Button>()->Click();
  }
};

TEST(ScreensTest, HomeFromThePauseScreenReachesTheMenuThroughTheAsynchronousLoad) {
  BundledRun run(2);
  run.engine.RunFrames(5, 0.02f);
  run.Click("UI/PauseButton");
  EXPECT_FLOAT_EQ(run.engine.TimeScale(), 1e-15f);
  EXPECT_TRUE(run.engine.Find("UI/PausePanel") != nullptr) << "the pause button opens the pause screen";
  run.Click("UI/PausePanel/HomeButton");
  EXPECT_FLOAT_EQ(run.engine.TimeScale(), 1.0f) << "leaving sets the time scale back";
  EXPECT_NE(run.engine.Find("UI/LoadingPanel"), nullptr) << "the loading screen shows";
  rt::Ref<rt::Text> loadingText = run.engine.Find("UI/LoadingPanel/LoadingText")->GetComponent<rt::Text>();
  std::string lastShown;
  int frames = run.RunUntilScene("MainMenu", 10, [&] {
    if (loadingText) lastShown = loadingText->text;
  });
  EXPECT_EQ(run.engine.ActiveScene().name, "MainMenu");
  EXPECT_EQ(lastShown, "100 %") << "the loading screen is full in the frame before the menu replaces it";
  EXPECT_GT(frames, 100) << "after the 2 s wait";
  EXPECT_LT(frames, 150) << "and a load spread over a few frames";
  EXPECT_FALSE(game::GameManager::Instance()) << "the controller went with its scene";
  EXPECT_FALSE(game::GameManager::IsNext());
}

TEST(ScreensTest, NextSetsTheReturnValuesAndRestartRunsTheSameLevelAgain) {
  {
    BundledRun run(3);
    run.engine.RunFrames(2, 0.02f);
    run.Manager().Next();
    EXPECT_EQ(game::GameManager::LevelNumberToActivate(), 2);
    EXPECT_TRUE(game::GameManager::IsNext());
    run.RunUntilScene("MainMenu", 10);
    EXPECT_EQ(run.engine.ActiveScene().name, "MainMenu");
  }
  {
    BundledRun run(2);
    run.engine.RunFrames(2, 0.02f);
    rt::Ref<game::GameManager> first = &run.Manager();
    run.Manager().KilledByPlayer = 2;
    run.Manager().Restart();
    run.engine.RunFrames(200, 0.02f);
    ASSERT_TRUE(game::GameManager::Instance());
    EXPECT_FALSE(first) << "the first controller went with its scene";
    EXPECT_EQ(run.Manager().CurrentLevel, 1) << "the same level runs again";
    EXPECT_EQ(run.Manager().KilledByPlayer, 0) << "from a fresh start";
    EXPECT_EQ(run.log.Count("loaded GamePlay"), 2u);
  }
}

}  // namespace
