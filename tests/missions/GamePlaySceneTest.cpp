// The bundled gameplay scene: each of its levels runs to the outcome its goals give.

#include "support/BundledGame.h"

#include <gtest/gtest.h>

namespace {

// The bundled gameplay scene on one level.
struct GamePlayRun : testsupport::BundledGame {
  game::GameManager* manager = nullptr;
  explicit GamePlayRun(int levelNumber) { manager = PlayLevel(levelNumber); }
};

TEST(GamePlaySceneTest, TimeLevelFailsWhenItsTimeRunsOut) {
  // The riding course: the player is in control, and the clock runs, from the first frame.
  GamePlayRun run(10);
  ASSERT_NE(run.manager, nullptr);
  EXPECT_EQ(run.manager->CurrentLevel, 9);
  run.RunFor(39);
  EXPECT_FALSE(run.manager->GameFailed) << "after 39 s of the 40 the bike still stands a chance";
  EXPECT_EQ(run.manager->Timer->text, "TIME LEFT: 00:00") << "with under a second left";
  run.RunFor(4);
  EXPECT_TRUE(run.manager->GameFailed);
  EXPECT_TRUE(run.log.Contains("failed level 10"));
}

TEST(GamePlaySceneTest, KillLevelCompletesOnTheThirdKillAndOpensLevelThree) {
  GamePlayRun run(2);
  ASSERT_NE(run.manager, nullptr);
  rt::PlayerPrefs::SetInt("LevelsUnlocked", 2);
  EXPECT_NE(run.engine.Find("Level1"), nullptr) << "other levels' objects stay until the end of the first frame";
  run.RunFor(1);
  EXPECT_EQ(run.engine.Find("Level1"), nullptr) << "and are gone after it";
  EXPECT_NE(run.engine.Find("Gazelle3"), nullptr) << "the level's gazelles are on, standing on their own";
  for (int kill = 0; kill < 3; ++kill) {
    run.manager->KilledByPlayer++;
    run.RunFor(1);
  }
  EXPECT_TRUE(run.manager->GameCompleted);
  run.RunFor(2.1f);
  EXPECT_TRUE(run.log.Contains("completed level 2"));
  EXPECT_EQ(rt::PlayerPrefs::GetInt("LevelsUnlocked"), 3);
}

TEST(GamePlaySceneTest, WaveLevelReleasesTheSecondHerdWhenTheFirstIsDown) {
  GamePlayRun run(3);
  ASSERT_NE(run.manager, nullptr);
  run.RunFor(0.1f);
  EXPECT_NE(run.engine.Find("Gazelle3"), nullptr) << "the first herd is out";
  EXPECT_EQ(run.engine.Find("Gazelle4"), nullptr) << "the second herd waits";
  run.manager->KilledByPlayer = 3;
  run.RunFor(0.1f);
  EXPECT_NE(run.engine.Find("Gazelle7"), nullptr) << "and comes once the first is down";
}

}  // namespace
