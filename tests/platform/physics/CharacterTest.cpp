// The character mover: standing, sliding along walls, climbing steps and slopes within its
// limits, and being seen by triggers.

#include "PhysicsScene.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace physicstest;
using rt::Vec3;

namespace {

// Walks its character controller at a fixed speed every frame.
class Walker : public rt::Behaviour {
  RT_COMPONENT(Walker, rt::Behaviour)
 public:
  Vec3 speed{0, 0, 0};  // m/s
  bool grounded = false;
  void Update() override { grounded = GetComponent<rt::CharacterController>()->SimpleMove(speed); }
};
RT_REGISTER(Walker) {}

class CharacterTest : public testing::Test {
 protected:
  rt::Engine engine;
  SceneBuilder scene{engine};

  // A 1.8 m character whose feet are at its object's origin.
  Walker* Character(Vec3 feet, Vec3 speed) {
    rt::GameObject* o = engine.CreateObject("Player");
    o->transform().SetPosition(feet);
    auto* cc = o->AddComponent<rt::CharacterController>();
    cc->radius = 0.3f;
    cc->height = 1.8f;
    cc->center = {0, 0.9f, 0};
    auto* w = o->AddComponent<Walker>();
    w->speed = speed;
    return w;
  }
};

TEST_F(CharacterTest, SimpleMoveFallsOntoTheGroundAndStaysGrounded) {
  scene.Ground();
  Walker* w = Character({0, 1, 0}, {0, 0, 0});
  engine.RunFrames(60, kFrame);
  EXPECT_TRUE(w->grounded) << "after falling 1 m it stands";
  EXPECT_NEAR(w->transform().Position().y, 0, 0.03f) << "feet on the ground (within the skin)";
  const float y = w->transform().Position().y;
  engine.RunFrames(30, kFrame);
  EXPECT_TRUE(w->grounded) << "standing still it stays grounded frame after frame";
  EXPECT_EQ(w->transform().Position().y, y) << "and does not creep";
}

TEST_F(CharacterTest, WalkingIntoAWallSlidesAlongIt) {
  scene.Ground();
  scene.StaticBox("Wall", {0, 1, 3}, {20, 2, 0.2f});  // faces -z at z = 2.9
  Walker* w = Character({0, 0, 0}, {1, 0, 2});        // heads into the wall at an angle
  engine.RunFrames(150, kFrame);
  const Vec3 p = w->transform().Position();
  EXPECT_NEAR(p.z, 2.9f - 0.3f, 0.05f) << "it stops at the wall, its radius away";
  EXPECT_GT(p.x, 2.5f) << "and keeps sliding along it";
  EXPECT_TRUE(w->GetComponent<rt::CharacterController>()->collisionFlags() & rt::CollisionFlags::kSides);
}

TEST_F(CharacterTest, StepsBelowTheStepOffsetAreClimbedAndTallerOnesBlock) {
  struct Case {
    float stepHeight;
    bool climbs;
  };
  for (const Case& c : {Case{0.2f, true}, Case{0.5f, false}}) {
    rt::Engine local;
    SceneBuilder s{local};
    s.Ground();
    s.StaticBox("Step", {5, c.stepHeight / 2, 0}, {6, c.stepHeight, 4});  // starts at x = 2
    rt::GameObject* o = local.CreateObject("Player");
    auto* cc = o->AddComponent<rt::CharacterController>();
    cc->radius = 0.3f;
    cc->height = 1.8f;
    cc->center = {0, 0.9f, 0};
    cc->stepOffset = 0.3f;
    o->AddComponent<Walker>()->speed = {2, 0, 0};
    local.RunFrames(150, kFrame);
    const Vec3 p = o->transform().Position();
    if (c.climbs) {
      EXPECT_GT(p.x, 4) << "a " << c.stepHeight << " m step is climbed";
      EXPECT_NEAR(p.y, c.stepHeight, 0.05f) << "and it stands on top";
    } else {
      EXPECT_NEAR(p.x, 2 - 0.3f, 0.05f) << "a " << c.stepHeight << " m step blocks";
      EXPECT_NEAR(p.y, 0, 0.05f);
    }
  }
}

TEST_F(CharacterTest, SlopesUpToTheLimitAreWalkedAndSteeperOnesAreNot) {
  struct Case {
    float degrees;
    bool climbs;
  };
  for (const Case& c : {Case{25, true}, Case{60, false}}) {
    rt::Engine local;
    SceneBuilder s{local};
    s.Ground();
    const float length = 6, a = c.degrees * rt::kDeg2Rad;
    rt::GameObject* r = s.StaticBox("Ramp", {0, 0, 0}, {length, 0.2f, 4});
    r->transform().SetRotation(rt::AngleAxis(c.degrees, {0, 0, 1}));  // tips +x upwards
    r->transform().SetPosition({2 + std::cos(a) * length / 2, std::sin(a) * length / 2 - 0.1f * std::cos(a), 0});
    rt::GameObject* o = local.CreateObject("Player");
    auto* cc = o->AddComponent<rt::CharacterController>();
    cc->radius = 0.3f;
    cc->height = 1.8f;
    cc->center = {0, 0.9f, 0};
    cc->slopeLimit = 45;
    o->AddComponent<Walker>()->speed = {1.5f, 0, 0};
    local.RunFrames(150, kFrame);
    const Vec3 p = o->transform().Position();
    if (c.climbs)
      EXPECT_GT(p.y, 1) << "a " << c.degrees << " degree slope is walked up";
    else
      EXPECT_LT(p.y, 0.35f) << "a " << c.degrees << " degree slope is too steep";
  }
}

TEST_F(CharacterTest, TriggersSeeTheCharacter) {
  Events().clear();
  scene.Ground();
  rt::GameObject* zone = scene.StaticBox("Zone", {3, 1, 0}, {1, 2, 4});
  zone->GetComponent<rt::BoxCollider>()->isTrigger = true;
  scene.Journal(zone);
  Walker* w = Character({0, 0, 0}, {2, 0, 0});
  engine.RunFrames(150, kFrame);
  EXPECT_GT(w->transform().Position().x, 5) << "a trigger does not block";
  EXPECT_EQ(Events(), (std::vector<std::string>{"TriggerEnter Zone<-Player", "TriggerExit Zone<-Player"}));
}

}  // namespace
