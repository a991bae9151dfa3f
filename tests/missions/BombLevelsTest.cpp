// The two bomb levels of the bundled gameplay scene, won and lost, with a stand-in for the
// walking player (the scene's player given a character mover and moved by the test) and
// 0.02 s frames. The player-bomb level's placing trigger is played by the test: it does what
// the trigger does when the player walks in.

#include "missions/TimeBomb.h"
#include "missions/TimeBombSettings.h"
#include "missions/TruckController.h"
#include "platform/driving/CarDriver.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Rigidbody.h"
#include "support/BundledGame.h"

#include <gtest/gtest.h>

namespace {

struct BombLevel : testsupport::BundledGame {
  game::GameManager* manager = nullptr;
  rt::GameObject* player = nullptr;

  explicit BombLevel(int levelNumber) {
    rt::PlayerPrefs::SetInt("SoundsOn", 1);
    manager = PlayLevel(levelNumber);
    RunFor(0.1f);
    player = engine.Find("Player");
    if (!player->GetComponent<rt::CharacterController>()) {
      player->AddComponent<rt::CharacterController>()->center = {0, 1, 0};
    }
  }
  // Walks the stand-in to the object at `path` at 5 m/s, a step each frame.
  void WalkTo(const std::string& path) {
    rt::GameObject* target = engine.Find(path);
    ASSERT_NE(target, nullptr) << path;
    const rt::Vec3 goal = target->transform().Position();
    auto* mover = player->GetComponent<rt::CharacterController>();
    for (int step = 0; step < 1000; ++step) {
      rt::Vec3 toGoal = goal - player->transform().Position();
      toGoal.y = 0;
      if (rt::Magnitude(toGoal) < 0.2f) break;
      mover->Move(rt::Normalized(toGoal) * std::min(rt::Magnitude(toGoal), 5 * frame));
      engine.Frame(frame);
    }
    RunFor(0.1f);
  }
  bool Shows(const std::string& path) {
    rt::GameObject* o = engine.Find(path);
    return o && o->ActiveInHierarchy();
  }
};

TEST(BombLevelsTest, LevelSixIsWonByTouchingTheThreeBombsAfterProceed) {
  BombLevel run(6);
  ASSERT_NE(run.manager, nullptr);
  EXPECT_FALSE(run.Shows("Level6/TimeBombObject/Bomb1")) << "the bombs wait for the proceed button";
  run.manager->DoProceed();
  run.RunFor(0.1f);
  EXPECT_NEAR(run.manager->TimeLeft, 40, 0.2f) << "proceed sets the bombs' 40 s on the mission's clock";
  for (const char* bomb : {"Bomb1", "Bomb2", "Bomb3"}) {
    const std::string path = std::string("Level6/TimeBombObject/") + bomb;
    EXPECT_TRUE(run.Shows(path)) << bomb << " is planted";
    run.WalkTo(path);
    EXPECT_FALSE(run.Shows(path)) << bomb << " is disposed of";
  }
  EXPECT_TRUE(run.manager->GameCompleted);
  run.RunFor(2.1f);
  EXPECT_TRUE(run.log.Contains("completed level 6"));
  EXPECT_FALSE(run.log.Contains("one-shot Blast")) << "no bomb went off";
}

TEST(BombLevelsTest, LevelSixIsLostWhenTheClockRunsOutAndTheBombsLeftBlow) {
  BombLevel run(6);
  run.manager->DoProceed();
  run.WalkTo("Level6/TimeBombObject/Bomb2");
  auto* set = run.engine.Find("Level6/TimeBombObject")->GetComponent<game::TimeBombSettings>();
  for (int frame = 0; set->TimeLeft > 0 && frame < 3000; ++frame) run.engine.Frame(run.frame);
  run.RunFor(0.1f);
  EXPECT_TRUE(run.log.Contains("one-shot Blast")) << "time up: the bombs left blow";
  EXPECT_NE(run.engine.Find("Level6/TimeBombObject/Bomb1/Explosion(Clone)"), nullptr);
  EXPECT_EQ(run.engine.Find("Level6/TimeBombObject/Bomb2/Explosion(Clone)"), nullptr) << "the disposed bomb stays quiet";
  run.RunFor(2);
  EXPECT_TRUE(run.log.Contains("failed level 6"));
  EXPECT_FALSE(run.manager->GameCompleted);
}

// Level 7: the player's bomb placed by its trigger, then set off with the bomb button.
struct TruckLevel : BombLevel {
  rt::GameObject* truck = nullptr;

  TruckLevel() : BombLevel(7) {
    truck = engine.Find("Level7/Truck");
    // What the placing trigger does when the player walks in: the bomb is left in the world,
    // the trigger spent, the bomb button shown and the next message told.
    rt::GameObject* trigger = engine.Find("Level7/PlantTimeBomb");
    rt::GameObject& bomb = trigger->transform().Children().front()->gameObject();
    bomb.SetActive(true);
    bomb.transform().SetParent(nullptr);
    trigger->SetActive(false);
    manager->BombDisposeButton->SetActive(true);
    manager->DisplayMessage();
  }
  void PressBomb() { engine.Find("UI/WalkingControls/BombButton") ? manager->TriggerBomb() : ADD_FAILURE() << "no bomb button"; }
  rt::CarDriver& Driver() { return *truck->GetComponent<rt::CarDriver>(); }
  game::TruckController& Controller() { return *truck->GetComponent<game::TruckController>(); }
};

TEST(BombLevelsTest, LevelSevenIsWonByABlastThatCatchesTheTruck) {
  TruckLevel run;
  run.PressBomb();
  EXPECT_FALSE(run.Shows("UI/WalkingControls/BombButton")) << "the bomb button goes once pressed";
  run.RunFor(1);
  EXPECT_TRUE(run.Shows("UI/BombCountdown")) << "the countdown shows";
  EXPECT_EQ(run.engine.Find("UI/BombCountdown")->GetComponent<rt::Text>()->text, "00 : 11");
  run.RunFor(11.1f);
  ASSERT_TRUE(run.Controller().IsTruckBlasted) << "the truck was beside the bomb when it blew";
  EXPECT_FALSE(run.Driver().isDriving);
  EXPECT_TRUE(run.manager->GameCompleted) << "the blasted truck completes the mission";
  rt::GameObject* cargo = run.engine.Find("Level7/Truck/CargoBarrel1");
  ASSERT_NE(cargo, nullptr);
  ASSERT_NE(cargo->GetComponent<rt::Rigidbody>(), nullptr) << "the blast throws the barrels off the truck's bed";
  const rt::Vec3 onTheBed = cargo->transform().Position();
  run.RunFor(2.1f);
  EXPECT_FLOAT_EQ(run.Driver().SpeedMPS(), 0) << "the truck stands";
  EXPECT_GT(rt::Distance(cargo->transform().Position(), onTheBed), 2) << "the barrel has come off the bed";
  EXPECT_TRUE(run.log.Contains("completed level 7"));
}

TEST(BombLevelsTest, LevelSevenIsLostByABlastBehindTheTruck) {
  TruckLevel run;
  run.RunFor(15);
  ASSERT_GT(run.truck->transform().Position().z, 30) << "the truck has gone past the bomb";
  run.PressBomb();
  run.RunFor(3);
  EXPECT_EQ(run.engine.Find("Level7/TI_Barrel1"), nullptr) << "the barrel on the road was knocked aside and cleared";
  EXPECT_NE(run.engine.Find("Level7/Rock"), nullptr);
  run.RunFor(9.2f);
  ASSERT_FALSE(run.Driver().isDriving) << "the blast stopped the truck anyway";
  EXPECT_FALSE(run.Controller().IsTruckBlasted) << "far off on the other side of the loop";
  EXPECT_FALSE(run.manager->GameCompleted);
  run.RunFor(5.3f);
  EXPECT_TRUE(run.log.Contains("failed level 7")) << "the mission's last 3 s ran out";
}

// The truck scene the pictures of a blast are taken from (scenes/TruckBlast.json): a truck
// on its way down a road past the player's bomb, already counting, with no mission around.
TEST(BombLevelsTest, WithoutAMissionTheBombStillCatchesTheTruckAndStopsIt) {
  testsupport::BundledGame run;
  auto result = run.engine.Get<rt::SceneManager>().LoadSceneFile(WR_MISSIONS_TEST_SCENES "/TruckBlast.json");
  ASSERT_TRUE(result.Ok()) << result.Error();
  rt::GameObject* truck = run.engine.Find("Truck");
  run.RunFor(7.9f);
  EXPECT_EQ(run.engine.Find("TI_Barrel"), nullptr) << "the barrel on the road was knocked aside and cleared";
  run.RunFor(0.3f);
  auto& controller = *truck->GetComponent<game::TruckController>();
  EXPECT_TRUE(controller.IsTruckBlasted) << "the truck was passing the bomb as it blew";
  run.RunFor(1.5f);
  EXPECT_FLOAT_EQ(truck->GetComponent<rt::CarDriver>()->SpeedMPS(), 0);
  EXPECT_LT(rt::Distance(truck->transform().Position(), {0, 0, 0}), 8) << "it stands by the bomb's place";
  EXPECT_EQ(run.engine.Find("PlayerBomb"), nullptr) << "the bomb is gone";
}

}  // namespace
