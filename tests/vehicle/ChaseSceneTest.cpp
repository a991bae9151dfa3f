// The quad-bike chase level in the physics world, in its own test scene and as a level of
// the gameplay scene: two computer-driven bikes chase their rings of way points over open
// ground, the player's bike answers scripted keys, and shooting both chasers wins the level.

#include "DrivingSupport.h"
#include "menu/MainMenuManager.h"
#include "missions/GameManager.h"
#include "platform/core/Log.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/SceneManager.h"
#include "platform/setup/StandardSystems.h"
#include "platform/shooter/HitRouting.h"
#include "support/CountingAllocator.h"
#include "vehicle/QuadBike.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using rt::Vec3;

constexpr float kStep = 0.02f;  // s, one fixed step per frame

// What one chaser did: when it took each new target, and when it came round to its first.
struct ChaseLog {
  game::VehicleUserController* controller = nullptr;
  int last = 0;
  int switches = 0;         // new targets taken before the second lap was done
  int outOfOrder = 0;       // new targets that were not the next of the ring
  std::vector<float> laps;  // game time of each return to the first target (s)
  float minUp = 1;          // smallest dot(up, world up) seen
  float topSpeed = 0;       // m/s
  float farthest = 0;       // from the ring's centre (m)
  Vec3 ringCentre{0, 0, 0};

  int Index() const {
    const auto& list = controller->TargetsForAI;
    for (size_t i = 0; i < list.size(); ++i) {
      if (list[i] == controller->CurrentTarget) return static_cast<int>(i);
    }
    return -1;
  }
  void Watch(float time) {
    const int now = Index();
    if (now != last && laps.size() < 2) {
      ++switches;
      const int n = static_cast<int>(controller->TargetsForAI.size());
      if (now != (last + 1) % n) ++outOfOrder;
      if (now == 0) laps.push_back(time);
    }
    last = now;
    const rt::Transform& t = controller->transform();
    minUp = std::min(minUp, rt::Dot(t.Up(), Vec3{0, 1, 0}));
    topSpeed = std::max(topSpeed, rt::Magnitude(controller->GetComponent<rt::Rigidbody>()->Velocity()));
    Vec3 off = t.Position() - ringCentre;
    off.y = 0;
    farthest = std::max(farthest, rt::Magnitude(off));
  }
};

// Where the level comes from: its own test scene, or its place in the gameplay scene.
struct ChaseLevel {
  const char* name;
  const char* root;   // the level's root object
  int levelNumber;    // selected in the menu before the gameplay scene loads (0: a scene file)
  const char* scene;  // scene file, or the name of a bundled scene
};
void PrintTo(const ChaseLevel& level, std::ostream* os) {
  *os << level.name;
}

const ChaseLevel kTestScene{"TestScene", "Level1", 0, WR_VEHICLE_TEST_SCENES "/QuadChase.json"};
const ChaseLevel kGamePlay{"GamePlay", "Level5", 5, "GamePlay"};

class ChaseSceneTest : public testing::TestWithParam<ChaseLevel> {
 protected:
  rt::Engine engine;
  rt::LogCapture log;

  void SetUp() override { rt::InstallStandardSystems(engine); }

  void Load() {
    const ChaseLevel& level = GetParam();
    rt::SceneLoadResult result;
    if (level.levelNumber > 0) {
      game::MainMenuManager::LevelNumber() = level.levelNumber;
      result = engine.Get<rt::SceneManager>().LoadScene(level.scene);
    } else {
      result = engine.Get<rt::SceneManager>().LoadSceneFile(level.scene);
    }
    ASSERT_TRUE(result.Ok()) << (result.errors.empty() ? "" : result.errors.front().Line());
    ASSERT_NE(game::GameManager::Instance().Get(), nullptr);
  }
  std::string InLevel(const std::string& path) const { return std::string(GetParam().root) + "/" + path; }
  rt::GameObject& Object(const std::string& path) {
    rt::GameObject* o = engine.Find(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
  }
  ChaseLog Watch(const std::string& chaser, const std::string& ring) {
    ChaseLog c;
    c.controller = Object(chaser).GetComponent<game::VehicleUserController>();
    c.ringCentre = Object(InLevel(ring)).transform().Position();
    return c;
  }
  void Record(const std::string& key, float value) { RecordProperty(key, std::to_string(value)); }
};

TEST_P(ChaseSceneTest, BothChasersLapTheirRingsTwice) {
  Load();
  // The running level's bikes leave their level and stand on their own.
  ChaseLog chasers[] = {Watch("ChaserA", "RingA"), Watch("ChaserB", "RingB")};
  for (ChaseLog& c : chasers) {
    ASSERT_EQ(c.controller->TargetsForAI.size(), 8u) << "every way point of the ring is a target";
    ASSERT_EQ(c.controller->CurrentTarget, c.controller->TargetsForAI.front());
  }
  float time = 0;
  for (int frame = 0; frame < static_cast<int>(120 / kStep); ++frame) {
    engine.Frame(kStep);
    time += kStep;
    for (ChaseLog& c : chasers) c.Watch(time);
    if (chasers[0].laps.size() >= 2 && chasers[1].laps.size() >= 2) break;
  }
  const char* names[] = {"A", "B"};
  for (int i = 0; i < 2; ++i) {
    const ChaseLog& c = chasers[i];
    const std::string n = names[i];
    ASSERT_GE(c.laps.size(), 2u) << "chaser " << n << " should come round twice within two minutes, took " << c.switches
                                 << " targets";
    Record("lap1S_" + n, c.laps[0]);
    Record("lap2S_" + n, c.laps[1] - c.laps[0]);
    Record("topSpeedMPS_" + n, c.topSpeed);
    Record("farthestM_" + n, c.farthest);
    Record("minUp_" + n, c.minUp);
    EXPECT_EQ(c.switches, 16) << "chaser " << n << ": eight targets a lap";
    EXPECT_EQ(c.outOfOrder, 0) << "chaser " << n << ": each the next of the ring";
    EXPECT_GT(c.minUp, 0.8f) << "chaser " << n << " stays on its wheels";
    EXPECT_LT(c.farthest, 60) << "chaser " << n << " stays near its ring (40 m half-length)";
    EXPECT_GT(c.topSpeed, 5) << "chaser " << n << " really drives";
  }
}

TEST_P(ChaseSceneTest, ThePlayersBikeRidesOnScriptedKeys) {
  // Played before the load, so the script's first frame is the scene's first.
  rt::InputScript script = rt::InputScript::Load(WR_VEHICLE_TEST_SCENES "/RideOut.json");
  engine.Get<rt::InputSystem>().Play(script);
  Load();
  rt::GameObject& bike = Object("PlayerBike");
  auto* controller = bike.GetComponent<game::VehicleUserController>();
  auto* body = bike.GetComponent<rt::Rigidbody>();
  vehicletest::InputJournal announced(*controller);
  const Vec3 start = bike.transform().Position();
  auto heading = [&] {
    const Vec3 f = bike.transform().Forward();
    return std::atan2(f.x, f.z) * rt::kRad2Deg;  // degrees, + to the right of +z
  };
  auto forwardSpeed = [&] { return rt::Dot(body->Velocity(), bike.transform().Forward()); };

  engine.RunFrames(static_cast<int>(4 / kStep), kStep);
  Record("throttle4sSpeedMPS", forwardSpeed());
  Record("throttle4sDistanceM", rt::Distance(bike.transform().Position(), start));
  EXPECT_GT(forwardSpeed(), 9) << "4 s of W should roll the bike at about 10 m/s";
  EXPECT_LT(std::fabs(heading()), 3) << "straight ahead";
  EXPECT_EQ(announced.Take().back(), game::VehiclesInputType::Gas);

  engine.RunFrames(static_cast<int>(2 / kStep), kStep);
  Record("steer2sHeadingDeg", heading());
  EXPECT_GT(heading(), 20) << "2 s of D at speed should turn the bike to the right";
  const auto steering = announced.Take();
  EXPECT_NE(std::find(steering.begin(), steering.end(), game::VehiclesInputType::LeftSteering), steering.end())
      << "announced the mirrored way, as the rider expects";

  engine.RunFrames(static_cast<int>(6 / kStep), kStep);
  Record("brake6sSpeedMPS", forwardSpeed());
  EXPECT_LT(std::fabs(forwardSpeed()), 0.3f) << "6 s of F should stop it";
  EXPECT_TRUE(engine.Get<rt::InputSystem>().ScriptFinished());
}

TEST_P(ChaseSceneTest, ASteadyChaseAllocatesNothing) {
  Load();
  rt::InputSystem& input = engine.Get<rt::InputSystem>();
  input.PressKey(rt::Key::W);
  input.PressKey(rt::Key::A);
  engine.RunFrames(static_cast<int>(5 / kStep), kStep);  // every chaser has switched targets
  testsupport::AllocationCounter counter;
  engine.RunFrames(static_cast<int>(5 / kStep), kStep);
  EXPECT_EQ(counter.Count(), 0) << "chasing, switching targets, reading keys and announcing commands";
}

INSTANTIATE_TEST_SUITE_P(Level, ChaseSceneTest, testing::Values(kTestScene, kGamePlay),
                         [](const testing::TestParamInfo<ChaseLevel>& info) { return std::string(info.param.name); });

TEST(ChaseLevelTest, InTheGamePlaySceneShootingBothChasersWinsTheLevel) {
  rt::Engine engine;
  rt::LogCapture log;
  rt::InstallStandardSystems(engine);
  game::MainMenuManager::LevelNumber() = kGamePlay.levelNumber;
  auto result = engine.Get<rt::SceneManager>().LoadScene("GamePlay");
  ASSERT_TRUE(result.Ok()) << (result.errors.empty() ? "" : result.errors.front().Line());
  game::GameManager* mission = game::GameManager::Instance().Get();
  ASSERT_NE(mission, nullptr);
  EXPECT_EQ(mission->CurrentLevel, 4);
  engine.RunFrames(10, kStep);
  EXPECT_EQ(engine.Find("Level4"), nullptr) << "the other levels are gone";
  EXPECT_EQ(engine.Find("Player"), nullptr) << "the walking player is switched off";
  EXPECT_TRUE(mission->QuadBikeControlsPanel->ActiveSelf()) << "the riding controls are shown";

  for (const char* name : {"ChaserA", "ChaserB"}) {
    rt::GameObject* chaser = engine.Find(name);
    ASSERT_NE(chaser, nullptr) << name << " rides on its own once its level starts";
    for (int shot = 0; shot < 4; ++shot) {
      rt::WeaponHit hit;
      hit.struck = chaser;
      hit.damage = 25;
      EXPECT_EQ(rt::HitRouting::Current().Route(hit), 1) << name << ": shot " << shot + 1;
    }
    EXPECT_TRUE(chaser->GetComponent<game::VehicleUserController>()->isDead) << name << " after 100 damage";
  }
  EXPECT_EQ(mission->KilledByPlayer, 2);
  engine.RunFrames(static_cast<int>(2.5f / kStep), kStep);
  EXPECT_TRUE(mission->GameCompleted);
  EXPECT_TRUE(log.Contains("completed level 5"));
}

}  // namespace
