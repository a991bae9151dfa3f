// Crashes and recovery on the bundled bike with its rider: riding into a wall takes control
// away once and gives it back about 3 s later, upright, after which the bike rides on; a bike
// left on its side is put back at its last upright pose and rides away, one tipped only
// briefly is left alone; a tree's trigger is only logged. The rider's "HitBox" colliders keep
// their state throughout. Killed at speed, the rider falls off as a ragdoll that starts from
// his pose and hangs together on its joints.

#include "RiderScene.h"

#include "platform/core/Log.h"
#include "platform/physics/Joint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace ridertest;

namespace {

// Every switch of the driving controller's enabled flag, with the game time it was seen (s).
struct ControlJournal {
  struct Switch {
    float atS;
    bool on;
  };
  std::vector<Switch> switches;
  bool last = true;
  void Watch(const game::VehicleUserController& c, float nowS) {
    if (c.IsEnabled() != last) switches.push_back({nowS, c.IsEnabled()});
    last = c.IsEnabled();
  }
};

TEST(CrashRecoveryTest, RidingIntoAWallTakesControlOnceAndGivesItBackUprightThreeSecondsLater) {
  RiderScene s;
  s.Wall(20, {3, 3, 1});
  s.RunFor(1);
  rt::LogCapture log;
  const std::vector<rt::Collider*> hitBoxes = s.HitBoxes();
  ASSERT_EQ(hitBoxes.size(), 3u) << "hips, chest and head";
  bool hitBoxesHeld = true;
  ControlJournal control;
  float now = 0;
  auto watch = [&] {
    now += vehicletest::BikeScene::kFrame;
    control.Watch(*s.controller, now);
    for (rt::Collider* c : hitBoxes) hitBoxesHeld = hitBoxesHeld && c->IsEnabled();
  };

  s.input.PressKey(rt::Key::W);
  s.RunFor(8, watch);
  ASSERT_GE(control.switches.size(), 2u) << "the bike should have crashed into the wall 20 m ahead and recovered";
  const float crashS = control.switches[0].atS;
  EXPECT_FALSE(control.switches[0].on) << "the crash takes control away";
  EXPECT_LT(crashS, 5) << "within 5 s of full throttle";
  EXPECT_GT(s.Position().z, 17) << "at the wall";
  EXPECT_TRUE(control.switches[1].on) << "and gives it back";
  EXPECT_NEAR(control.switches[1].atS - crashS, 3, 0.1f) << "3 s later, the bike standing upright against the wall";
  EXPECT_EQ(control.switches.size(), 2u) << "once: the wall still touching the bike does not crash it again";
  EXPECT_EQ(log.Count("Reset Awake Called"), 1u);

  // Back off the 3 m wall, turn and ride on past it.
  s.input.ReleaseKey(rt::Key::W);
  s.input.PressKey(rt::Key::S);
  s.RunFor(3, watch);
  s.input.ReleaseKey(rt::Key::S);
  EXPECT_LT(s.Position().z, 16) << "the rider backs the bike off the wall";
  s.input.PressKey(rt::Key::W);
  s.input.PressKey(rt::Key::A);
  s.RunFor(1.5f, watch);
  s.input.ReleaseKey(rt::Key::A);
  s.input.PressKey(rt::Key::D);
  s.RunFor(1.5f, watch);
  s.input.ReleaseKey(rt::Key::D);
  s.RunFor(3, watch);
  EXPECT_GT(s.Position().z, 22) << "and rides on past the wall";
  EXPECT_GT(s.ForwardSpeed(), 4) << "under way again";
  EXPECT_EQ(control.switches.size(), 2u) << "without another crash";
  EXPECT_TRUE(s.checker->IsArmed()) << "armed again";
  EXPECT_TRUE(hitBoxesHeld) << "the hit boxes stayed on through the crash and the recovery";
}

TEST(CrashRecoveryTest, KilledAtSpeedTheRiderFallsOffAsARagdollFromHisPoseAndHangsTogetherOnItsJoints) {
  RiderScene s;
  s.RunFor(1);
  std::vector<rt::Rigidbody*> bones;  // the ragdoll's, carried while riding
  for (rt::Rigidbody* b : s.physics->gameObject().GetComponentsInChildren<rt::Rigidbody>(true)) {
    if (b->isKinematic()) bones.push_back(b);
  }
  std::vector<rt::Joint*> joints = s.physics->gameObject().GetComponentsInChildren<rt::Joint>(true);
  ASSERT_EQ(bones.size(), 17u);
  ASSERT_EQ(bones[0]->Name(), "Hips");
  s.input.PressKey(rt::Key::W);
  ASSERT_LT(s.RunUntil(6, [&] { return s.ForwardSpeed() > 8; }), 6) << "the bike reaches 8 m/s";
  s.controller->Damage(100);
  ASSERT_TRUE(std::none_of(bones.begin(), bones.end(), [](rt::Rigidbody* b) { return b->isKinematic(); }))
      << "killed, the rider's ragdoll is let go";

  float offPose = 0;  // m, the farthest a ragdoll node stands from its rider node
  const size_t nodes = std::min(s.physics->driverTransforms.size(), s.physics->ragdollTransforms.size());
  for (size_t i = 0; i < nodes; ++i) {
    const rt::Transform* rider = s.physics->driverTransforms[i].Get();
    const rt::Transform* ragdoll = s.physics->ragdollTransforms[i].Get();
    if (rider && ragdoll) offPose = std::max(offPose, rt::Distance(rider->Position(), ragdoll->Position()));
  }
  EXPECT_LT(offPose, 1e-3f) << "the ragdoll starts where the rider's posed skeleton was";
  std::vector<Vec3> was;
  for (rt::Rigidbody* b : bones) was.push_back(b->transform().Position());
  auto widestPivotGap = [&] {
    float gap = 0;  // m, between a joint's anchor on its body and on the connected body
    for (rt::Joint* j : joints) {
      const rt::Rigidbody* other = j->connectedBody().Get();
      if (!other) continue;
      const Vec3 own = j->transform().TransformPoint(j->anchor());
      gap = std::max(gap, rt::Distance(own, other->transform().TransformPoint(j->connectedAnchor())));
    }
    return gap;
  };
  const float startGap = widestPivotGap();

  // Each step of the fall's first second: no bone jumps, the limbs stay on their joints.
  float firstStep = 0, longestStep = 0, widestGap = 0, lowestHips = 10;  // m
  const rt::Transform& hips = bones[0]->transform();
  for (int frame = 0; frame < 50; ++frame) {
    s.RunFor(vehicletest::BikeScene::kFrame);
    for (size_t i = 0; i < bones.size(); ++i) {
      const Vec3 now = bones[i]->transform().Position();
      const float step = rt::Distance(now, was[i]);
      if (frame == 0) firstStep = std::max(firstStep, step);
      longestStep = std::max(longestStep, step);
      was[i] = now;
    }
    widestGap = std::max(widestGap, widestPivotGap());
    lowestHips = std::min(lowestHips, hips.Position().y);
  }
  RecordProperty("firstStepM", std::to_string(firstStep));
  RecordProperty("longestStepM", std::to_string(longestStep));
  RecordProperty("startGapM", std::to_string(startGap));
  RecordProperty("widestGapM", std::to_string(widestGap));
  RecordProperty("lowestHipsM", std::to_string(lowestHips));
  // At the bike's 8 m/s a bone left behind or carried on would move 16 cm in a step.
  EXPECT_LT(firstStep, 0.02f) << "let go at rest, no bone moves more than 2 cm in the first step";
  EXPECT_LT(longestStep, 0.15f) << "over the fall's first second no bone jumps";
  EXPECT_LT(startGap, 0.01f) << "the joints start together";
  EXPECT_LT(widestGap, 0.08f) << "and the limbs hang together on them as the ragdoll falls";
  EXPECT_LT(lowestHips, 0.45f) << "down to the ground";
}

TEST(CrashRecoveryTest, ABikeLeftOnItsSideIsPutBackAtItsLastUprightPoseAndOneRightedSoonIsLeftAlone) {
  // The bike stands at the origin for its first look (3 s), is laid on its side 6 m away at
  // 4 s, seen tipped at 6 s and, unless righted at 7 s, put back at 8 s.
  for (bool rightedSoon : {false, true}) {
    const char* what = rightedSoon ? "righted at 7 s" : "left on its side";
    RiderScene s;
    s.RunFor(4);
    const Vec3 upright = s.Position();
    const rt::Quat facing = s.bike->transform().Rotation();
    s.bike->transform().SetPosition({6, 1, 0});
    s.bike->transform().SetRotation(rt::Euler(0, 90, 90));
    s.RunFor(3);
    ASSERT_LT(s.Upright(), 0.2f) << what << ": at 7 s the bike lies on its side (or has rolled onto its back)";
    EXPECT_FALSE(s.controller->IsEnabled()) << what << ": its rider crashed as it went over";
    if (rightedSoon) {
      s.bike->transform().SetPosition({6, 0.6f, 0});
      s.bike->transform().SetRotation(rt::Euler(0, 90, 0));
    }
    s.RunFor(1.1f);
    if (rightedSoon) {
      EXPECT_NEAR(s.Position().x, 6, 0.1f) << what << ": tipped at one look only, it is not put back";
      continue;
    }
    EXPECT_NEAR(rt::Distance(s.Position(), upright + Vec3{0, 2, 0}), 0, 0.4f)
        << what << ": at 8 s it is put back 2 m above where it last stood upright";
    EXPECT_LT(rt::Angle(s.bike->transform().Rotation(), facing), 5) << what << ": facing the way it faced then";
    s.RunFor(1);
    EXPECT_GT(s.Upright(), 0.95f) << what << ": and drops onto its wheels";
    EXPECT_TRUE(s.controller->IsEnabled()) << what << ": the rider has control again";
    s.input.PressKey(rt::Key::W);
    s.RunFor(3);
    EXPECT_GT(s.ForwardSpeed(), 5) << what << ": and rides away";
    EXPECT_GT(s.Upright(), 0.95f);
  }
}

TEST(CrashRecoveryTest, RidingThroughATreesTriggerOnlyLogsIt) {
  RiderScene s;
  rt::GameObject* tree = s.engine.CreateObject("Tree");
  tree->tag = "terrainTree";
  tree->transform().SetPosition({0, 1, 12});
  auto* zone = tree->AddComponent<rt::BoxCollider>();
  zone->SetSize({4, 2, 1});
  zone->SetIsTrigger(true);
  s.RunFor(1);
  rt::LogCapture log;
  s.input.PressKey(rt::Key::W);
  s.RunFor(4);
  EXPECT_GT(s.Position().z, 14) << "the bike rode through the tree's trigger";
  EXPECT_EQ(log.Count("Collided with tree"), 1u) << "once, as the body entered it";
  EXPECT_TRUE(s.controller->IsEnabled()) << "and nothing else happened: no crash";
}

}  // namespace
