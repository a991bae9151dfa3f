// Bundled quad bikes inside a mission: the running level's bikes leave their level's
// container, weapon hits on their zones wear their health down, and death runs once,
// freezing the wreck, dropping the rider and counting an enemy as a kill.

#include "DrivingSupport.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Template.h"
#include "platform/services/MiniMapMarker.h"
#include "platform/shooter/HitRouting.h"
#include "support/MissionScene.h"
#include "vehicle/QuadBike.h"
#include "vehicle/RiderHooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {


// Fifty frames of this length make one second, which is how the tests below count their settling
// and driving time.
constexpr float kStep = 0.02f;  // s

// Stands in for the rider's physics: journals what the controller asks of it.
class FakeDriverPhysics : public rt::Behaviour, public game::DriverPhysicsHooks {
  RT_COMPONENT(FakeDriverPhysics, rt::Behaviour)
 public:
  std::vector<std::string> calls;
  // Each call becomes one line of text, so a single comparison of the vector checks both arguments
  // and the number of calls at once.
  void SetActive(bool value, bool isDead) override {
    calls.push_back(std::string("SetActive value=") + (value ? "true" : "false") +
                    " isDead=" + (isDead ? "true" : "false"));
  }
};
RT_REGISTER(FakeDriverPhysics) {}

// Stands in for the rider's pose on the handlebars.
class FakeQuadDriver : public rt::Behaviour, public game::QuadDriverHooks {
  // Records nothing: the test reads only the enabled flag it has as a Behaviour.
  RT_COMPONENT(FakeQuadDriver, rt::Behaviour)
};
RT_REGISTER(FakeQuadDriver) {}

// Non-owning pointers into the scene, filled by Place. They dangle once the bike is destroyed with
// its level, so a test that outlives that moment needs an rt::Ref instead.
struct Bike {
  rt::GameObject* object = nullptr;
  game::QuadBike* body = nullptr;
  game::VehicleUserController* controller = nullptr;
};

// A two-level mission on flat ground; bikes are placed from the bundled template inside a
// level's root object before the scene is awoken.
class VehicleMissionTest : public testing::Test {
 protected:
  testsupport::MissionScene scene;
  rt::Asset<rt::Template> quad;

  void SetUp() override {
    rt::GameObject* ground = scene.engine.CreateObject("Ground");
    // The box is 1 m thick, so centring it at y = -0.5 puts its top face at y = 0, the height from
    // which the bikes' 0.3 m is measured.
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<rt::BoxCollider>()->SetSize({200, 1, 200});
    scene.AddLevel();
    scene.AddLevel();
    std::string why;
    quad = rt::LoadTemplate("QuadBike", &why);
    // A fatal failure in SetUp keeps the test body from running, so no test goes on to instantiate
    // an empty template.
    ASSERT_TRUE(quad) << why;
  }

  // Levels count from 1, so level 2 takes scene.levels[1]; a level must already have been added by
  // SetUp. The name and tag are written before Run, so the bike wakes up with them.
  Bike Place(int level, const std::string& name, const std::string& tag, rt::Vec3 at) {
    Bike b;
    b.object =
        rt::Instantiate(quad, at, rt::Identity(), &scene.levels[static_cast<size_t>(level - 1)].root->transform());
    b.object->name = name;
    b.object->tag = tag;
    b.body = b.object->GetComponent<game::QuadBike>();
    b.controller = b.object->GetComponent<game::VehicleUserController>();
    // An EXPECT, because the ASSERT macros return without a value and cannot be used in a function
    // that returns a Bike.
    EXPECT_EQ(b.controller->vehicle, b.body) << "the bundled bike's controller drives its own body";
    return b;
  }

  // Call it after the bikes are placed and their fields are set: it hands the manager its test
  // level while the scene is being built, and that choice decides which level's bikes are kept.
  void Run(int level) {
    scene.Build([level](game::GameManager& m) {
      m.TestMode = true;
      m.TestLevelNumber = level;
    });
  }
  void Frames(int n) { scene.engine.RunFrames(n, kStep); }

  // Sends the hit through the shared routing instead of calling Damage, so the tag of the struck
  // object matters. The result is compared with 1 for a hit that was taken and 0 for one nobody
  // took.
  static int Hit(rt::GameObject& struck, float damage) {
    rt::WeaponHit hit;
    hit.struck = &struck;
    hit.damage = damage;
    return rt::HitRouting::Current().Route(hit);
  }
};

TEST_F(VehicleMissionTest, TheRunningLevelsBikesLeaveTheirLevelAndTheOthersGoWithTheirs) {
  Bike mine = Place(2, "Mine", "Player", {0, 0.3f, 0});
  Bike other = Place(1, "Other", "Player", {5, 0.3f, 0});
  // The reference turns false when its object is destroyed, whereas the raw pointer in the Bike
  // could not be tested after the frame below.
  rt::Ref<rt::GameObject> otherRef = other.object;
  Run(2);
  EXPECT_EQ(mine.controller->LevelNumber, 2) << "the level number comes from the parent's name";
  EXPECT_EQ(other.controller->LevelNumber, 1);
  EXPECT_EQ(mine.object->transform().Parent(), nullptr) << "the running level's bike stands on its own";
  EXPECT_NEAR(mine.object->transform().Position().y, 0.3f, 1e-6f) << "where it was placed";
  // Checked before the first frame runs, while the other bike still exists.
  EXPECT_EQ(other.object->transform().Parent(), &scene.levels[0].root->transform()) << "another level's stays";
  Frames(1);
  EXPECT_FALSE(otherRef) << "and is thrown away with its level at the end of the first frame";
  EXPECT_TRUE(mine.controller->IsEnabled());
}

TEST_F(VehicleMissionTest, HitsWearAnEnemyDownAndItsDeathRunsOnceAndCountsOneKill) {
  Bike enemy = Place(1, "Chaser", "EnemyQuadBody", {0, 0.3f, 0});
  // The bundled rider steps off for a stand-in that records what the death asks of it.
  enemy.object->transform().Find("Rider")->gameObject().SetActive(false);
  rt::GameObject* rider = scene.engine.CreateObject("Rider", &enemy.object->transform());
  auto* physics = rider->AddComponent<FakeDriverPhysics>();
  auto* pose = rider->AddComponent<FakeQuadDriver>();
  auto* marker = enemy.object->GetComponent<rt::MiniMapMarker>();
  ASSERT_NE(marker, nullptr) << "the bundled bike carries its mini-map marker";
  rt::GameObject* wreckSmoke = scene.engine.CreateObject("WreckSmoke");
  // Starts switched off, so finding it active at the end can only be the work of the death event.
  wreckSmoke->SetActive(false);
  enemy.controller->isAI = true;
  enemy.controller->useDeathEvent = true;
  enemy.controller->ObjectToEnable = wreckSmoke;
  Run(1);
  Frames(50);  // settle on the wheels
  ASSERT_EQ(enemy.controller->driverPhysics.Get(), physics) << "the rider is found on creation";
  vehicletest::InputJournal journal(*enemy.controller);

  // Health starts at 100 and each hit takes 30: 70, 40, 10, then -20, which is not clamped to
  // zero. Hits five and six are still routed to the vehicle, but the dead controller's health
  // stays at -20 and the kill count stays at 1.
  struct Step {
    float health;
    bool dead;
  } expected[] = {{70, false}, {40, false}, {10, false}, {-20, true}, {-20, true}, {-20, true}};
  int hit = 0;
  for (const Step& e : expected) {
    ++hit;
    EXPECT_EQ(Hit(*enemy.object, 30), 1) << "hit " << hit << " is taken by the vehicle";
    EXPECT_FLOAT_EQ(enemy.controller->health, e.health) << "after hit " << hit;
    EXPECT_EQ(enemy.controller->isDead, e.dead) << "after hit " << hit;
    EXPECT_EQ(scene.manager->KilledByPlayer, e.dead ? 1 : 0) << "after hit " << hit << ": exactly one kill";
  }
  EXPECT_EQ(physics->calls, (std::vector<std::string>{"SetActive value=false isDead=true"}))
      << "the rider becomes a ragdoll once";
  EXPECT_FALSE(pose->IsEnabled()) << "and stops posing on the handlebars";
  EXPECT_FALSE(enemy.controller->isAI) << "a dead chaser chases no more";
  EXPECT_TRUE(enemy.body->body->isKinematic()) << "the wreck freezes";
  EXPECT_FALSE(enemy.body->bodyCollider->IsEnabled());
  EXPECT_FALSE(enemy.body->IsEnabled()) << "the body is switched off";
  EXPECT_FALSE(enemy.body->steering->IsEnabled()) << "with its steering";
  EXPECT_FALSE(marker->active) << "the mini-map marker goes out";
  EXPECT_TRUE(wreckSmoke->ActiveSelf()) << "the death event's object is switched on";

  // The dead controller keeps running its fixed step with full brakes and no steering.
  journal.Take();
  // The journal has just been emptied, so the three entries expected next belong to these three
  // frames alone, one command for each.
  Frames(3);
  EXPECT_EQ(journal.Take(), (std::vector<game::VehiclesInputType>(3, game::VehiclesInputType::FrontBrake)));
  EXPECT_TRUE(enemy.controller->IsEnabled());
}

TEST_F(VehicleMissionTest, OnlyTheVehiclesZonesTakeHitsAndOnlyEnemiesCount) {
  Bike mine = Place(1, "Mine", "Player", {0, 0.3f, 0});
  rt::Transform* handlebar = mine.object->transform().Find("Steering/Handlebar");
  ASSERT_NE(handlebar, nullptr);
  rt::GameObject* zone = &handlebar->gameObject();
  rt::GameObject* wreckSmoke = scene.engine.CreateObject("WreckSmoke");
  wreckSmoke->SetActive(false);
  // With an object assigned, the last check tells a death event that is off from one that merely
  // has nothing to enable.
  mine.controller->ObjectToEnable = wreckSmoke;  // useDeathEvent stays off
  Run(1);
  Frames(1);

  // The taken column also serves as the factor for the expected loss: 10 * 1 for a routed hit, 10
  // * 0 for an ignored one.
  struct Case {
    const char* tag;
    int taken;
  } cases[] = {{"QuadHead", 1}, {"PlayerQuadBody", 1}, {"QuadWheel", 0}, {"Body", 0}, {"Head", 0}};
  for (const Case& c : cases) {
    // Retagging the same handlebar leaves the tag as the only difference between the cases.
    zone->tag = c.tag;
    // Read afresh in each case because the damage of earlier cases adds up.
    const float before = mine.controller->health;
    EXPECT_EQ(Hit(*zone, 10), c.taken) << "a zone tagged \"" << c.tag << "\"";
    EXPECT_FLOAT_EQ(mine.controller->health, before - 10.0f * static_cast<float>(c.taken))
        << "the damage reaches the controller on the bike's top object";
  }
  // Goes straight to the controller, past the routing, with more damage than the bike has health
  // left, so one call is enough to kill.
  mine.controller->Damage(1000);
  EXPECT_TRUE(mine.controller->isDead);
  EXPECT_EQ(scene.manager->KilledByPlayer, 0) << "the player's own bike is no kill";
  EXPECT_FALSE(wreckSmoke->ActiveSelf()) << "without useDeathEvent nothing is switched on";
}

TEST_F(VehicleMissionTest, StopControlStopsTheDriveButLeavesTheControllerOn) {
  Bike mine = Place(1, "Mine", "Player", {0, 0.3f, 0});
  Run(1);
  game::VehicleInput::gas() = 1;
  Frames(50);
  // Guards the checks below: a bike that never moved would pass them without StopControl doing
  // anything.
  ASSERT_GT(mine.body->velocityMPS, 2) << "a second of throttle gets the bike going";
  mine.controller->StopControl();
  // No frame runs between StopControl and these checks, so they see the effect of the call itself
  // and not of a later step.
  EXPECT_EQ(mine.body->velocityMPS, 0);
  for (const rt::Ref<game::Wheel>& w : mine.body->wheels) EXPECT_EQ(w->joint->motor().targetVelocity, 0) << w->Name();
  EXPECT_TRUE(mine.controller->IsEnabled());
}

}  // namespace
