// The bundled gameplay scene's proceed, bomb and health buttons pressed through the pointer,
// and its mini-map following the level's player.

#include "platform/services/MiniMap.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "support/BundledGame.h"

#include <gtest/gtest.h>

namespace {

struct ButtonRun : testsupport::BundledGame {
  game::GameManager* manager = nullptr;
  explicit ButtonRun(int levelNumber) {
    manager = PlayLevel(levelNumber);
    RunFor(0.5f);
  }
  rt::GameObject& Object(const char* path) {
    rt::GameObject* o = engine.Find(path);
    EXPECT_NE(o, nullptr) << path << " is not in the gameplay scene (or not active)";
    return *o;
  }
  // The middle of a widget on the screen (the event system's screen is the canvas' size).
  rt::Vec2 Middle(const char* path) { return Object(path).GetComponent<rt::RectTransform>()->CanvasRect().Center(); }
  rt::EventSystem& Pointer() { return engine.Get<rt::EventSystem>(); }
};

TEST(SceneButtonsTest, ProceedAndBombButtonsReachTheMissionController) {
  ButtonRun run(1);
  ASSERT_NE(run.manager, nullptr);
  EXPECT_FALSE(run.manager->Proceed);
  run.Pointer().Tap(run.Middle("UI/ProceedButton"));
  EXPECT_TRUE(run.manager->Proceed) << "the proceed button lets the first level's cut-scene go on";

  // The bomb button shows only when a bomb mission brings it out.
  EXPECT_EQ(run.engine.Find("UI/WalkingControls/BombButton"), nullptr) << "hidden from the first frame";
  rt::GameObject* bomb = run.manager->BombDisposeButton.Get();
  ASSERT_NE(bomb, nullptr);
  bomb->SetActive(true);
  run.Pointer().Tap(run.Middle("UI/WalkingControls/BombButton"));
  EXPECT_FALSE(bomb->ActiveSelf()) << "a press of the bomb button takes it away";
  EXPECT_TRUE(run.log.Lines("error").empty()) << "every binding found its operation";
}

// The proceed button is offered where a press moves the level on: the two openings that wait
// for it, until their hand-over, and the bomb level it plants the bombs of.
TEST(SceneButtonsTest, TheProceedButtonShowsOnlyWhereItMovesTheLevelOn) {
  for (int level = 1; level <= 12; ++level) {
    testsupport::BundledGame run;
    game::GameManager* manager = run.PlayLevel(level);
    ASSERT_NE(manager, nullptr) << "level " << level;
    const bool offered = level == 1 || level == 2 || level == 6;
    EXPECT_EQ(run.engine.Find("UI/ProceedButton") != nullptr, offered) << "level " << level;
    if (level == 2) {
      manager->EnableTPC();
      run.RunFor(run.frame);
      EXPECT_EQ(run.engine.Find("UI/ProceedButton"), nullptr) << "level 2: gone with the opening's hand-over";
    }
  }
}

TEST(SceneButtonsTest, HoldingTheHealthButtonFillsTheBarUntilItIsLetGo) {
  ButtonRun run(1);
  ASSERT_NE(run.manager, nullptr);
  // The running level made a training level, with a health bar a fifth full.
  rt::GameObject* panel = run.engine.CreateObject("HealthPanel", &run.Object("UI").transform());
  rt::Image* health = run.engine.CreateObject("Health", &panel->transform())->AddComponent<rt::Image>();
  health->fillAmount = 0.2f;
  run.manager->Level().IsLevel1 = true;
  run.manager->Level().Health = health;
  EXPECT_EQ(run.engine.Find("UI/HealthButton"), nullptr) << "hidden until the training level brings it out";
  for (rt::Transform* child : run.Object("UI").transform().Children()) {
    if (child->gameObject().name == "HealthButton") child->gameObject().SetActive(true);
  }

  const rt::Vec2 at = run.Middle("UI/HealthButton");
  run.Pointer().PointerDown(at);
  run.RunFor(1);
  EXPECT_NEAR(health->fillAmount, 0.3f, 1e-3f) << "held for 1 s the bar fills by a tenth";
  run.Pointer().PointerUp(at + rt::Vec2{300, 0});
  run.RunFor(1);
  EXPECT_NEAR(health->fillAmount, 0.3f, 1e-3f) << "let go, even off the button, the bar stops filling";
  EXPECT_TRUE(run.log.Lines("error").empty()) << "both bindings found their operations";
}

TEST(SceneButtonsTest, TheMiniMapFollowsTheLevelsPlayer) {
  ButtonRun run(2);
  ASSERT_NE(run.manager, nullptr);
  auto* map = run.Object("UI/MiniMap").GetComponent<rt::MiniMap>();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->player.Get(), &run.manager->Level().LevelPlayer->transform());
}

}  // namespace
