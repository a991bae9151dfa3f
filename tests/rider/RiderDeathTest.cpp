// The death of a ridden bike: the ragdoll takes over from the rider, falls off the frozen
// wreck to the ground and comes to rest; the "HitBox" colliders that took the hits stay as
// they were; an enemy bike counts as one kill. A bike's death reaches its own rider only, even
// beside another bike in a container whose name has no digits; damage that is not a number
// is ignored.

#include "RiderScene.h"

#include "platform/core/Log.h"
#include "platform/shooter/HitRouting.h"
#include "support/MissionScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace ridertest;

namespace {

constexpr float kStep = 0.02f;  // s, one fixed step per frame

// The parts of a bike's rider the death switches.
struct RiderParts {
  game::QuadDriver* driver = nullptr;
  game::DriverPhysics* ragdoll = nullptr;
  std::vector<rt::Rigidbody*> bodies;
  std::vector<rt::Collider*> hitBoxes, limbs;  // the ragdoll's colliders named "HitBox", and the others

  // Needs a bike that carries both a driver and a ragdoll, since the ragdoll is used without a
  // check. The lists are filled once and hold plain pointers, so they are good only as long as the
  // bike's objects exist.
  explicit RiderParts(rt::GameObject& bike) {
    driver = bike.GetComponentInChildren<game::QuadDriver>();
    ragdoll = bike.GetComponentInChildren<game::DriverPhysics>();
    // Searched from the ragdoll down, inactive objects included, so the bike's own body stays out
    // of the list; the wreck can be frozen while the rider's bodies are free.
    bodies = ragdoll->gameObject().GetComponentsInChildren<rt::Rigidbody>(true);
    for (rt::Collider* c : ragdoll->gameObject().GetComponentsInChildren<rt::Collider>(true))
      (c->Name() == "HitBox" ? hitBoxes : limbs).push_back(c);
  }
  // Not the opposite of Free: with some bodies held and others loose both are false, and with no
  // bodies at all both are true.
  bool Kinematic() const {
    return std::all_of(bodies.begin(), bodies.end(), [](rt::Rigidbody* b) { return b->isKinematic(); });
  }
  bool Free() const {
    return std::none_of(bodies.begin(), bodies.end(), [](rt::Rigidbody* b) { return b->isKinematic(); });
  }
  float FastestMPS() const {
    float most = 0;
    for (rt::Rigidbody* b : bodies) most = std::max(most, rt::Magnitude(b->Velocity()));
    return most;
  }
  // Looks at the origins of the bodies, not at the edges of their colliders, and gives infinity
  // when there are no bodies.
  float LowestY() const {
    float low = std::numeric_limits<float>::infinity();
    for (rt::Rigidbody* b : bodies) low = std::min(low, b->transform().Position().y);
    return low;
  }
  // Expects a child named Hips directly under the ragdoll; the result is dereferenced unchecked.
  rt::Transform& Hips() const { return *ragdoll->transform().Find("Hips"); }
};

// Follows one bike through riding, three hits, the fall and a late hit on the wreck. The seated
// height and the kill count are noted before the first shot, because the later checks compare
// against them.
TEST(RiderDeathTest, TheRagdollTakesOverFallsToTheGroundAndRestsAndTheEnemyBikeCountsOnce) {
  testsupport::MissionScene scene;
  rt::GameObject* ground = scene.engine.CreateObject("Ground");
  ground->transform().SetPosition({0, -0.5f, 0});
  ground->AddComponent<rt::BoxCollider>()->SetSize({200, 1, 200});
  scene.AddLevel();
  rt::GameObject* bike = rt::Instantiate(rt::LoadTemplate("QuadBike"), {0, 0.3f, 0}, rt::Identity(),
                                         &scene.levels[0].root->transform());
  // The tag is set before Build, so the game manager is built with the enemy bike already in its
  // level and marked.
  bike->tag = "EnemyQuadBody";
  scene.Build([](game::GameManager& m) {
    m.TestMode = true;
    m.TestLevelNumber = 1;
  });
  auto* controller = bike->GetComponent<game::VehicleUserController>();
  RiderParts rider(*bike);
  ASSERT_EQ(rider.hitBoxes.size(), 3u);
  // The checks on the limbs use all_of and none_of, which are true for an empty list, so without
  // this they could pass with nothing examined.
  ASSERT_FALSE(rider.limbs.empty());
  scene.engine.RunFrames(50, kStep);
  ASSERT_TRUE(rider.Kinematic()) << "riding, the ragdoll is carried";
  EXPECT_TRUE(std::none_of(rider.limbs.begin(), rider.limbs.end(), [](rt::Collider* c) { return c->IsEnabled(); }))
      << "with its limbs' colliders off";
  EXPECT_TRUE(AllEnabled(rider.ragdoll->driverRender, true) && AllEnabled(rider.ragdoll->ragdollRender, false))
      << "and the animated rider shows";
  const float seatedHipsY = rider.Hips().Position().y;

  // Shots on the rider's chest wear the bike down: 40 a hit, dead at the third.
  rt::GameObject& chest = rider.ragdoll->transform().Find("Hips/Spine/Chest/HitBox")->gameObject();
  bool hitBoxesHeld = true;
  auto watch = [&] {
    // Once a box is seen off the flag stays false, so a box that is switched off and on again
    // between two samples further apart still counts as a failure.
    for (rt::Collider* c : rider.hitBoxes) hitBoxesHeld = hitBoxesHeld && c->IsEnabled();
  };
  rt::HitRouting::Current();
  int killsBefore = game::GameManager::Instance()->KilledByPlayer;
  for (int shot = 1; shot <= 3; ++shot) {
    rt::WeaponHit hit;
    hit.struck = &chest;
    hit.damage = 40;
    EXPECT_EQ(rt::HitRouting::Current().Route(hit), 1) << "shot " << shot << " on the chest reaches the bike";
    scene.engine.Frame(kStep);
    watch();
  }
  ASSERT_TRUE(controller->isDead) << "three hits of 40 kill a bike of 100";
  EXPECT_TRUE(rider.Free()) << "the ragdoll's bodies are let go";
  EXPECT_TRUE(std::all_of(rider.limbs.begin(), rider.limbs.end(), [](rt::Collider* c) { return c->IsEnabled(); }))
      << "with their colliders on";
  EXPECT_TRUE(AllEnabled(rider.ragdoll->ragdollRender, true) && AllEnabled(rider.ragdoll->driverRender, false))
      << "the ragdoll shows instead of the animated rider";
  EXPECT_FALSE(rider.driver->IsEnabled()) << "the rider stops riding";
  EXPECT_TRUE(bike->GetComponent<rt::Rigidbody>()->isKinematic()) << "the wreck freezes";

  // The 10 s of falling and settling are two runs of 250 steps of 0.02 s; the hit boxes are
  // sampled after each frame of the second run.
  scene.engine.RunFrames(250, kStep);
  for (int i = 0; i < 250; ++i) {
    scene.engine.Frame(kStep);
    watch();
  }
  RecordProperty("restingHipsY", std::to_string(rider.Hips().Position().y));
  EXPECT_LT(rider.Hips().Position().y, seatedHipsY - 0.5f) << "10 s later the rider has fallen off the seat";
  EXPECT_LT(rider.Hips().Position().y, 0.45f) << "down to the ground";
  // The top of the ground is at y = 0; the 5 cm allow for a body resting slightly sunk in.
  EXPECT_GT(rider.LowestY(), -0.05f) << "and not through it";
  EXPECT_LT(rider.FastestMPS(), 0.05f) << "and lies at rest";
  EXPECT_LT(rt::Distance(rider.Hips().Position(), bike->transform().Position()), 2.5f) << "beside the wreck";
  EXPECT_TRUE(hitBoxesHeld) << "the hit boxes stayed on throughout";

  rt::WeaponHit late;
  late.struck = &chest;
  late.damage = 40;
  // Hits a bike that is already dead. The kill count is compared only after this, so a second
  // count from the late hit would show up as killsBefore + 2.
  rt::HitRouting::Current().Route(late);
  EXPECT_EQ(game::GameManager::Instance()->KilledByPlayer, killsBefore + 1) << "the dead enemy bike counts once";
}

// The bikes stand 8 m apart as siblings, and the second one is killed: a search for the rider that
// began at their shared container could settle on the first bike's rider instead.
TEST(RiderDeathTest, ABikesDeathTurnsItsOwnRiderIntoARagdollNotItsNeighbours) {
  // Two ridden bikes under one container whose name has no digits.
  RiderScene s;
  rt::GameObject* container = s.engine.CreateObject("Riders");
  rt::GameObject* first = rt::Instantiate(rt::LoadTemplate("QuadBike"), {-4, 0.3f, 0}, rt::Identity(), &container->transform());
  rt::GameObject* second = rt::Instantiate(rt::LoadTemplate("QuadBike"), {4, 0.3f, 0}, rt::Identity(), &container->transform());
  s.RunFor(0.5f);
  RiderParts firstRider(*first), secondRider(*second);
  auto* firstController = first->GetComponent<game::VehicleUserController>();
  auto* secondController = second->GetComponent<game::VehicleUserController>();
  // Compares the objects themselves, so a controller holding its neighbour's ragdoll fails here,
  // before any damage is done.
  EXPECT_EQ(firstController->driverPhysics.Get(), firstRider.ragdoll) << "each controller finds the rider on its own bike";
  EXPECT_EQ(secondController->driverPhysics.Get(), secondRider.ragdoll);

  secondController->Damage(100);
  s.RunFor(0.5f);
  EXPECT_TRUE(secondRider.Free()) << "the dead bike's rider falls";
  EXPECT_FALSE(secondRider.driver->IsEnabled());
  EXPECT_TRUE(firstRider.Kinematic()) << "its neighbour's rider rides on";
  EXPECT_TRUE(firstRider.driver->IsEnabled());
  EXPECT_TRUE(AllEnabled(firstRider.ragdoll->driverRender, true)) << "still shown animated";
}

TEST(RiderDeathTest, DamageThatIsNotANumberIsIgnoredAndLeavesTheBikeToDieOfRealHits) {
  // Each value would break plain subtraction in its own way: NaN turns the health into NaN, which
  // no comparison finds to be at or below zero, infinity kills at once, and minus infinity leaves
  // the health infinite.
  const float kinds[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
  for (float damage : kinds) {
    // A new scene for each value, so each starts from full health and an earlier kill cannot
    // affect the next.
    RiderScene s;
    s.RunFor(0.2f);
    RiderParts rider(*s.bike);
    // Started after the short ride, so that lines logged while the scene came up do not disturb
    // the count of exactly one warning.
    rt::LogCapture log;
    s.controller->Damage(damage);
    // This also catches a health that became NaN, because NaN equals nothing.
    EXPECT_EQ(s.controller->health, 100) << damage << " damage leaves the health as it was";
    EXPECT_FALSE(s.controller->isDead) << damage;
    const auto lines = log.Lines("warning");
    // Has to stop the test on failure, since the next line reads the first entry.
    ASSERT_EQ(lines.size(), 1u) << damage << ": one log line";
    EXPECT_NE(lines[0].find("ignored a hit of"), std::string::npos) << lines[0];
    // Exactly the full health of 100, so the bike dies of this hit only if the ignored one left
    // the health unchanged or lower.
    s.controller->Damage(100);
    EXPECT_TRUE(s.controller->isDead) << damage << ": a real hit still kills";
    EXPECT_TRUE(rider.Free()) << damage << ": and the death handling runs";
  }
}

}  // namespace
