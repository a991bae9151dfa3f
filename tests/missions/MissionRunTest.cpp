// The second level played from the menu, as the playtest assets/playtests/Level2Opening.json
// plays it with frames of 1/60 s: the menu, the gun choice, the loading screen, the opening
// cut-scene and its proceed press, the hand-over to the walking player; then the mission's
// end, with the kills counted by the test in place of the player's shots, the completed
// screen, Next, and the menu back on the following level.

#include "menu/StoredKeys.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputSystem.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "support/BundledGame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(MissionRunTest, TheSecondLevelFromTheMenuThroughItsCutSceneToTheNextLevelsSelection) {
  testsupport::BundledGame game;
  game.frame = 1.0f / 60;
  rt::PlayerPrefs::SetInt(game::keys::kLevelsUnlocked, 2);  // the first level was won before
  game.Load("MainMenu");
  game.engine.Get<rt::InputSystem>().Play(
      rt::InputScript::Load(std::string(WR_ASSETS_DIR) + "/playtests/Level2Opening.json"));
  game.RunUntilScene("GamePlay", 10);
  ASSERT_EQ(game.engine.ActiveScene().name, "GamePlay") << "the menu's taps start level 2";
  game::GameManager* manager = game::GameManager::Instance().Get();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->CurrentLevel, 1);

  // The playtest's last tap is on Proceed, after the travel; the camera goes on by itself.
  game.engine.RunFrames(1100 - static_cast<int>(game.engine.FrameCount()), game.frame);
  EXPECT_EQ(game.engine.Find("Level2/CutScene/Camera"), nullptr) << "the cut-scene has handed over";
  ASSERT_NE(game.engine.Find("CameraRig"), nullptr) << "to the third-person camera";
  EXPECT_NE(game.engine.Find("UI/WalkingControls"), nullptr) << "with the walking controls";
  EXPECT_EQ(game.log.Lines("message"),
            (std::vector<std::string>{"Three gazelles roam the plain. Take all three within two minutes.",
                                      "The herd grazes across the plain. Stay low: they bolt when you step out."}))
      << "the opening message, then the one the proceed press shows";
  EXPECT_FALSE(manager->GameCompleted || manager->GameFailed) << "the hunt is on";

  // Three kills, as the player's shots would count them.
  manager->KilledByPlayer = 3;
  game.RunFor(2.1f);
  EXPECT_TRUE(game.log.Contains("completed level 2"));
  EXPECT_EQ(rt::PlayerPrefs::GetInt(game::keys::kLevelsUnlocked), 3) << "winning the highest open level opens the next";
  ASSERT_NE(game.engine.Find("UI/CompletedPanel/NextButton"), nullptr) << "the completed screen offers Next";
  game.engine.Find("UI/CompletedPanel/NextButton")->GetComponent<rt::Button>()->Click();
  game.RunUntilScene("MainMenu", 10);
  ASSERT_EQ(game.engine.ActiveScene().name, "MainMenu");
  game.RunFor(game.frame);
  EXPECT_EQ(game::MainMenuManager::LevelNumber(), 3) << "the menu preselects the following level";
  const rt::GameObject* name = game.engine.Find("MenuRoot/LevelSelectionPanel/LevelName");
  ASSERT_NE(name, nullptr) << "the level selection is open";
  EXPECT_EQ(name->GetComponent<rt::Text>()->text, "Level 03");
  EXPECT_EQ(game.log.Lines("error"), std::vector<std::string>{});
}

}  // namespace
