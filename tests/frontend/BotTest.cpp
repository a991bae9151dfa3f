// The playtest bot on the bundled game: it hunts by sight to the level's goal whatever the
// seed does to the herd (and the completed screen leads on from every level but the last),
// rides a bike to a mark and shoots riders off their bikes once the fade has cleared, taps
// only buttons that are shown, gives the same input to the same world, and its plans refuse
// bad fields with one line.

#include "frontend/Bot.h"
#include "frontend/BotPlan.h"
#include "platform/nav/NavMeshCache.h"
#include "platform/nav/NavSystem.h"
#include "platform/shooter/CharacterMotor.h"
#include "platform/shooter/CharacterShooter.h"
#include "platform/ui/Image.h"
#include "support/BundledGame.h"
#include "vehicle/VehicleUserController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// One bake of the gameplay scene's navigation serves every run of these tests, as the
// program's cache serves its runs.
void ShareBakes(testsupport::BundledGame& game) {
  static const auto cache = std::make_shared<rt::NavMeshCache>(std::filesystem::path());
  game.engine.Get<rt::NavSystem>().SetCache(cache);
}

frontend::BotPlan Plan(const std::string& json) {
  rt::FileError error;
  std::optional<frontend::BotPlan> plan = frontend::ParseBotPlan(rt::json::Json::parse(json), "plan.json", "", error);
  EXPECT_TRUE(plan.has_value()) << error.Line();
  return plan.value_or(frontend::BotPlan{});
}

// Runs frames until the mission has a verdict, at most `frames`; the frames run.
int RunToVerdict(testsupport::BundledGame& game, game::GameManager& manager, int frames) {
  int ran = 0;
  while (ran < frames && !manager.GameCompleted && !manager.GameFailed) {
    game.engine.Frame(kFrame);
    ++ran;
  }
  return ran;
}

TEST(BotTest, HuntsBySightToTheGoalOnEverySeed) {
  struct Case {
    int level;
    const char* plan;
  };
  // The opening's Proceed, a herd in two waves, soldiers who shoot back, and a herd that
  // bolts at the first shot.
  const Case cases[] = {
      {2, R"([{"wait": 4.5}, {"tap": "proceed"}, {"hunt": ["GazzelleToShoot"]}])"},
      {3, R"({"hunt": ["Enemy"]})"},
      {11, R"({"hunt": ["Enemy"]})"},
      {12, R"({"hunt": ["GazzelleToShoot"]})"},
  };
  for (const Case& c : cases) {
    for (uint64_t seed : {rt::EngineSettings{}.seed, uint64_t{1}, uint64_t{2}}) {
      const std::string run = "level " + std::to_string(c.level) + ", seed " + std::to_string(seed);
      testsupport::BundledGame game(seed);
      ShareBakes(game);
      game::GameManager* manager = game.PlayLevel(c.level);
      ASSERT_NE(manager, nullptr) << run;
      frontend::Bot& bot = game.engine.Get<frontend::Bot>();
      bot.Play(Plan(c.plan));
      const int frames = RunToVerdict(game, *manager, 60 * 60);
      EXPECT_TRUE(manager->GameCompleted) << run << ": after " << frames << " frames the bot should have hunted the level's "
                                          << manager->Level().NumbersToKill << " kills, found " << manager->KilledByPlayer;
      EXPECT_GE(bot.ShotsFired(), manager->Level().NumbersToKill) << run;
      // A soldier takes two shots; more than that means shots left without the crosshair on a standing target.
      EXPECT_LE(bot.ShotsFired(), 2 * manager->Level().NumbersToKill + 2) << run;
      // The completed screen leads on to the next level, past the last one nowhere.
      for (int frame = 0; frame < 600 && !game.engine.Find("UI/CompletedPanel"); ++frame) game.engine.Frame(kFrame);
      game.engine.RunFrames(2, kFrame);
      ASSERT_TRUE(game.engine.Find("UI/CompletedPanel")) << run;
      EXPECT_EQ(game.engine.Find("UI/CompletedPanel/NextButton") != nullptr, c.level != 12)
          << run << ": Next should show on every level but the last";
      EXPECT_EQ(game.log.Lines("error"), std::vector<std::string>{}) << run;
    }
  }
}

TEST(BotTest, RidesToTheMarkThenShootsBothRidersOffTheirBikes) {
  testsupport::BundledGame game;
  game::GameManager* manager = game.PlayLevel(5);
  ASSERT_NE(manager, nullptr);
  rt::GameObject* player = manager->Level().LevelPlayer.Get();
  ASSERT_NE(player, nullptr);
  ASSERT_FALSE(player->ActiveSelf()) << "the chase starts on the bike";
  const rt::Vec3 mark = game.engine.Find("Level5/AmbushInstantiatePlayer")->transform().Position();
  std::vector<game::VehicleUserController*> riders;
  for (const char* name : {"ChaserA", "ChaserB"}) {
    rt::GameObject* chaser = game.engine.Find(name);
    ASSERT_NE(chaser, nullptr) << name;
    riders.push_back(chaser->GetComponent<game::VehicleUserController>());
  }
  rt::GameObject* fade = game.engine.Find("UI/Fade");
  ASSERT_NE(fade, nullptr);
  frontend::Bot& bot = game.engine.Get<frontend::Bot>();
  bot.Play(Plan(R"([{"ride": "AmbushInstantiatePlayer"}, {"hunt": ["EnemyQuadBody"]}])"));

  int frame = 0;
  for (; frame < 20 * 60 && bot.Step() == 0; ++frame) game.engine.Frame(kFrame);
  ASSERT_EQ(bot.Step(), 1u) << "after " << frame << " frames the ride should have ended on foot";
  EXPECT_TRUE(player->ActiveSelf());
  EXPECT_LT(rt::Distance(player->transform().Position(), mark), 4) << "the rider got off at the mark";

  // The hand-over's fade hides the riders: no shot leaves while the picture is dark.
  ASSERT_TRUE(fade->ActiveSelf()) << "getting off fades the picture";
  const rt::Image& veil = *fade->GetComponent<rt::Image>();
  int dark = 0;
  for (; frame < 30 * 60 && fade->ActiveSelf(); ++frame) {
    const bool hidden = veil.color.a >= 0.5f;
    const int shots = bot.ShotsFired();
    game.engine.Frame(kFrame);
    if (!hidden) continue;
    ++dark;
    EXPECT_EQ(bot.ShotsFired(), shots) << "frame " << frame << ": fired into the dark";
  }
  EXPECT_GT(dark, 60) << "frames of the fade at least half dark";

  const int frames = RunToVerdict(game, *manager, 60 * 60);
  ASSERT_TRUE(manager->GameCompleted) << "after " << frames << " more frames both riders should be down, found "
                                      << manager->KilledByPlayer;
  const rt::Weapon* gun = player->GetComponent<rt::CharacterShooter>()->CurrentWeapon();
  ASSERT_NE(gun, nullptr);
  int needed = 0;
  for (const game::VehicleUserController* rider : riders) {
    EXPECT_TRUE(rider->isDead);
    needed += static_cast<int>(std::ceil(100 / gun->damage));
  }
  // Shots at a moving bike may miss now and then, never at a wreck.
  EXPECT_GE(bot.ShotsFired(), needed);
  EXPECT_LE(bot.ShotsFired(), needed + 4);
  EXPECT_EQ(game.log.Lines("error"), std::vector<std::string>{});
}

TEST(BotTest, TheSameWorldGetsTheSameInput) {
  // Where the player stands and looks after every frame of two runs of one seed.
  auto play = [](std::vector<float>& track) {
    testsupport::BundledGame game(1);
    ShareBakes(game);
    game::GameManager* manager = game.PlayLevel(12);
    game.engine.Get<frontend::Bot>().Play(Plan(R"({"hunt": ["GazzelleToShoot"]})"));
    auto* player = game.engine.Find("Player")->GetComponent<rt::CharacterMotor>();
    for (int frame = 0; frame < 400 && !manager->GameCompleted; ++frame) {
      game.engine.Frame(kFrame);
      const rt::Vec3 at = player->transform().Position();
      track.insert(track.end(), {at.x, at.y, at.z, player->Yaw()});
    }
  };
  std::vector<float> first, second;
  play(first);
  play(second);
  ASSERT_GT(first.size(), 40u);
  EXPECT_EQ(first, second) << "the bot reads nothing but the world, so the runs should not part";
}

TEST(BotTest, TapsAButtonOnlyOnceItIsShown) {
  testsupport::BundledGame game;
  game.Load("MainMenu");
  frontend::Bot& bot = game.engine.Get<frontend::Bot>();
  // The level selection's Start lies in a panel that is not shown yet.
  bot.Play(Plan(R"([{"tap": "START"}])"));
  game.engine.RunFrames(120, kFrame);
  EXPECT_EQ(bot.Step(), 0u) << "Start is hidden behind the main panel: nothing to tap";
  EXPECT_FALSE(game.engine.Find("MenuRoot/WeaponShopPanel")) << "the shop stays shut";

  bot.Play(Plan(R"([{"tap": "Play"}, {"tap": "LEVEL 1"}, {"tap": "START"}])"));
  game.engine.RunFrames(120, kFrame);
  EXPECT_FALSE(bot.Playing()) << "Play, then level 1 and Start as each shows";
  EXPECT_EQ(game::MainMenuManager::LevelNumber(), 1);
  EXPECT_TRUE(game.engine.Find("MenuRoot/WeaponShopPanel")) << "Start leads to the weapon shop";
}

TEST(BotTest, APlanWithABadFieldIsRefusedWithOneLine) {
  struct Case {
    const char* json;
    const char* line;
  };
  const Case cases[] = {
      {R"(3)", "plan.json: /: expected a list of bot steps or a bot object, found int 3"},
      {R"([])", "plan.json: /: expected a list of bot steps, found an empty array"},
      {R"([{"tap": ""}])", "plan.json: /0/tap: expected the text of a button, found string \"\""},
      {R"([{"hunt": ["Enemy", 4]}])", "plan.json: /0/hunt/1: expected a tag, found int 4"},
      {R"([{"hunt": ["Enemy"], "tap": "NEXT"}])", "plan.json: /0: expected one of tap, hunt, ride or wait, found several"},
      {R"([{"comment": "nothing"}])", "plan.json: /0: expected one of tap, hunt, ride or wait, found none"},
      {R"([{"tap": "NEXT", "reach": 40}])", "plan.json: /0/reach: expected a reach only in a hunt step"},
      {R"([{"ride": ""}])", "plan.json: /0/ride: expected the name of the object to ride to, found string \"\""},
      {R"([{"wait": -1}])", "plan.json: /0/wait: expected seconds from 0 to 3600, found int -1"},
      {R"([{"hnut": ["Enemy"]}])", "plan.json: /0/hnut: expected no such key (did you mean \"hunt\"?)"},
      {R"({"from-frame": 0, "hunt": ["Enemy"]})", "plan.json: /from-frame: expected a frame from 1 to 10000000, found int 0"},
      {R"({"steps": [{"wait": 1}], "stpes": 1})", "plan.json: /stpes: expected no such key beside steps (did you mean \"steps\"?)"},
      {R"({"steps": {"wait": 1}})", "plan.json: /steps: expected a list of bot steps, found an object"},
  };
  for (const Case& c : cases) {
    rt::FileError error;
    EXPECT_FALSE(frontend::ParseBotPlan(rt::json::Json::parse(c.json), "plan.json", "", error)) << c.json;
    EXPECT_EQ(error.Line(), c.line) << c.json;
  }
  const frontend::BotPlan plan = Plan(R"({"from-frame": 300, "hunt": ["Enemy", "GazzelleToShoot"], "reach": 40})");
  ASSERT_EQ(plan.steps.size(), 1u);
  EXPECT_EQ(plan.fromFrame, 300);
  EXPECT_EQ(plan.steps[0].tags, (std::vector<std::string>{"Enemy", "GazzelleToShoot"}));
  EXPECT_FLOAT_EQ(plan.steps[0].reachM, 40);
}

}  // namespace
