// The bundled playtests of the training and the hunting levels, played as `wildrun run GamePlay --level N
// --input assets/playtests/LevelN.json` plays them: a fresh install, frames of 1/60 s, the
// run's default seed. Each wins its level; a change to the player, the guns, the animals, the
// training's steps or the levels that makes one lose shows here.

#include "platform/input/InputScript.h"
#include "platform/input/InputSystem.h"
#include "support/BundledGame.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PlaytestTest, EachScriptedLevelsPlaytestWinsItsLevel) {
  struct Case {
    int level;
    int frames;  // the playtest's length
  };
  for (const Case& c : {Case{1, 1786}, Case{2, 1494}, Case{3, 595}, Case{4, 1494}}) {
    const std::string name = "Level" + std::to_string(c.level);
    testsupport::BundledGame game;
    game.frame = 1.0f / 60.0f;
    const rt::InputScript script = rt::InputScript::Load(std::string(WR_ASSETS_DIR) + "/playtests/" + name + ".json");
    game::GameManager* manager = game.PlayLevel(c.level);
    ASSERT_NE(manager, nullptr) << name;
    game.engine.Get<rt::InputSystem>().Play(script);
    game.engine.RunFrames(c.frames, game.frame);
    EXPECT_TRUE(manager->GameCompleted) << name << ": the playtest should reach the level's goal, " << manager->KilledByPlayer
                                        << " kills of " << manager->Level().NumbersToKill;
    EXPECT_FALSE(manager->GameFailed) << name;
    EXPECT_TRUE(game.log.Contains("completed level " + std::to_string(c.level))) << name;
    EXPECT_EQ(game.log.Lines("error"), std::vector<std::string>{}) << name;
  }
}

}  // namespace
