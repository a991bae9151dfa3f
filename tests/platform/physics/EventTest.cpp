// Trigger and collision callbacks: once per new pair, to the collider's object and its
// body's object, in a repeatable order, after the step.

#include "PhysicsScene.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace physicstest;
using rt::Vec3;
using Lines = std::vector<std::string>;

namespace {

class EventTest : public testing::Test {
 protected:
  void SetUp() override { Events().clear(); }
  rt::Engine engine;
  SceneBuilder scene{engine};

  size_t Count(const std::string& line) const {
    return static_cast<size_t>(std::count(Events().begin(), Events().end(), line));
  }
};

TEST_F(EventTest, ATriggerReportsEachEnteringColliderOnceAndEachLeavingOne) {
  scene.Ground(-20);
  rt::GameObject* zone = scene.StaticBox("Zone", {0, 2, 0}, {10, 1, 10});
  zone->GetComponent<rt::BoxCollider>()->SetIsTrigger(true);
  scene.Journal(zone);
  std::vector<rt::GameObject*> balls;
  for (int i = 0; i < 3; ++i) {
    balls.push_back(scene.Ball("Ball" + std::to_string(i),
                               {-3.0f + 3.0f * static_cast<float>(i), 5.0f + static_cast<float>(i), 0}, 0.3f, 1));
    scene.Journal(balls.back());
  }
  engine.RunFrames(150, kFrame);  // all of them fall through the zone onto the far ground

  for (int i = 0; i < 3; ++i) {
    const std::string ball = "Ball" + std::to_string(i);
    EXPECT_EQ(Count("TriggerEnter Zone<-" + ball), 1u) << ball << " entered the zone once";
    EXPECT_EQ(Count("TriggerEnter " + ball + "<-Zone"), 1u) << "and the ball heard of it once";
    EXPECT_EQ(Count("TriggerExit Zone<-" + ball), 1u) << ball << " left once";
    EXPECT_EQ(Count("TriggerExit " + ball + "<-Zone"), 1u);
  }
  // Ball0 starts lowest, so it enters first; each pair reports the zone side first, as
  // the zone was created before the balls.
  EXPECT_EQ(Events()[0], "TriggerEnter Zone<-Ball0");
  EXPECT_EQ(Events()[1], "TriggerEnter Ball0<-Zone");
  EXPECT_EQ(Count("CollisionEnter Ball0<-Ground"), 1u) << "the ground below is solid";
}

// A trigger on a body's child object is carried by the body's pose after every step.
TEST_F(EventTest, ATriggerCarriedByAFallingBodySensesWhatItPasses) {
  scene.Ground(-20);
  rt::GameObject* post = scene.StaticBox("Post", {3, 2, 0}, {1, 1, 1});
  scene.Journal(post);
  rt::GameObject* crate = scene.Box("Crate", {0, 6, 0}, {1, 1, 1}, 1);
  rt::GameObject* feeler = engine.CreateObject("Feeler", &crate->transform());
  feeler->transform().SetLocalPosition({3, 0, 0});
  auto* ball = feeler->AddComponent<rt::SphereCollider>();
  ball->SetRadius(0.4f);
  ball->SetIsTrigger(true);
  engine.RunFrames(90, kFrame);  // the crate falls clear of the post, its feeler through it

  EXPECT_EQ(Count("TriggerEnter Post<-Feeler"), 1u) << "the feeler should reach the post as the crate falls";
  EXPECT_EQ(Count("TriggerExit Post<-Feeler"), 1u) << "and leave it below";
  EXPECT_EQ(Count("CollisionEnter Post<-Crate"), 0u) << "the crate itself falls beside the post";
}

TEST_F(EventTest, CallbacksReachTheColliderObjectAndTheObjectCarryingItsBody) {
  scene.Ground();
  rt::GameObject* car = engine.CreateObject("Car");
  car->transform().SetPosition({0, 3, 0});
  car->AddComponent<rt::Rigidbody>();
  scene.Journal(car)->label = "CarBody";
  rt::GameObject* bumper = engine.CreateObject("Bumper", &car->transform());
  bumper->transform().SetLocalPosition({0, -0.5f, 0});
  bumper->AddComponent<rt::BoxCollider>()->SetSize({1, 0.5f, 1});
  scene.Journal(bumper);
  // A disabled behaviour still hears callbacks while its object is active.
  scene.Journal(bumper)->SetEnabled(false);
  engine.RunFrames(100, kFrame);

  EXPECT_EQ(Count("CollisionEnter Bumper<-Ground"), 2u) << "both journals on the collider's object, enabled or not";
  EXPECT_EQ(Count("CollisionEnter CarBody<-Ground"), 1u) << "the body's object hears of its child collider's contact";
  EXPECT_EQ(Count("CollisionEnter Ground<-Bumper"), 0u) << "the ground has no journal";

  const auto* journal = car->GetComponent<ContactJournal>();
  EXPECT_EQ(journal->lastCollision.gameObject->name, "Ground");
  EXPECT_EQ(journal->lastCollision.rigidbody, nullptr) << "the ground is static";
  EXPECT_EQ(journal->lastCollision.thisCollider, bumper->GetComponent<rt::Collider>());
  ASSERT_FALSE(journal->lastContacts.empty());
  for (const auto& c : journal->lastContacts) {
    EXPECT_NEAR(c.normal.y, 1, 1e-3f) << "contact normals point from the ground towards the car";
    // At 6.6 m/s the bumper sinks up to one step's travel (0.13 m) before the contact is found.
    EXPECT_NEAR(c.point.y, 0, 0.07f) << "contacts lie on the ground";
    EXPECT_LT(c.separation, 0) << "the surfaces overlap at impact";
  }
  // Falling from 2.25 m above the ground it hits at about sqrt(2 g h) = 6.6 m/s.
  EXPECT_NEAR(journal->lastCollision.relativeVelocity.y, 6.6f, 0.3f) << "the ground comes up at the car";
  EXPECT_GT(journal->lastCollision.impulse.y, 0) << "the ground pushed the car up";
}

TEST_F(EventTest, ATriggerMadeSolidAtRunTimeStartsColliding) {
  scene.Ground(-10);
  rt::GameObject* plate = scene.StaticBox("Plate", {0, 0, 0}, {4, 0.2f, 4});
  auto* plateBox = plate->GetComponent<rt::BoxCollider>();
  plateBox->SetIsTrigger(true);
  rt::GameObject* first = scene.Ball("First", {-1, 1, 0}, 0.25f, 1);
  rt::GameObject* second = scene.Ball("Second", {1, 6, 0}, 0.25f, 1);
  scene.Journal(second);
  engine.RunFrames(40, kFrame);
  EXPECT_LT(first->transform().Position().y, -1) << "the first ball fell through the trigger";
  EXPECT_GT(second->transform().Position().y, 1) << "the second is still above it";

  plateBox->SetIsTrigger(false);
  engine.RunFrames(100, kFrame);
  EXPECT_NEAR(second->transform().Position().y, 0.1f + 0.25f, 0.02f) << "the second ball rests on the now solid plate";
  EXPECT_EQ(Count("CollisionEnter Second<-Plate"), 1u);
  EXPECT_EQ(Count("TriggerEnter Second<-Plate"), 0u);
}

TEST_F(EventTest, ARemovedColliderEndsItsPairsWithoutAnExitAndReentersFresh) {
  rt::GameObject* zone = scene.StaticBox("Zone", {0, 0, 0}, {4, 4, 4});
  zone->GetComponent<rt::BoxCollider>()->SetIsTrigger(true);
  rt::GameObject* ball = scene.Ball("Ball", {0, 0, 0}, 0.5f, 1);
  Body(ball)->SetUseGravity(false);
  scene.Journal(ball);
  engine.RunFrames(3, kFrame);
  EXPECT_EQ(Events(), (Lines{"TriggerEnter Ball<-Zone"}));

  zone->SetActive(false);
  engine.RunFrames(3, kFrame);
  zone->SetActive(true);
  engine.RunFrames(3, kFrame);
  EXPECT_EQ(Events(), (Lines{"TriggerEnter Ball<-Zone", "TriggerEnter Ball<-Zone"}))
      << "deactivating ends the pair quietly; reactivated, it is a new pair";
}

}  // namespace
