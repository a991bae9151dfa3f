// The free wanderer at 1/20 s frames: it walks at its speed on the ground, picks a new
// heading within its limits every interval, eases round to it the short way and level, also
// across north; and the wary wanderer turns its back on the wall it sees.

#include "WildScene.h"

#include "support/BundledGame.h"
#include "support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using game::WanderAI;
using rt::Vec3;
using wildtest::kStep;
using wildtest::WildScene;

constexpr int kFramesPerSecond = 20;

float Yaw(const WanderAI& w) { return w.transform().EulerAngles().y; }
float Flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
// How far the object's up has tipped from world up (degrees).
float Tilt(const WanderAI& w) { return rt::Angle(w.transform().Up(), rt::vec::kUp); }

TEST(WanderTest, AWandererWalksAtItsSpeedOnTheGroundAndDriftsItsHeadingWithinItsLimits) {
  WildScene wild;
  wild.Ground();
  WanderAI* w = wild.Wanderer({0, 0.4f, 0}, {2, 1, 30});  // dropped from 0.4 m

  // Created: the first change has been made at once, from the whole-degree yaw it drew.
  const float startYaw = Yaw(*w);
  EXPECT_EQ(startYaw, std::round(startYaw)) << "the starting yaw is a whole number of degrees";
  EXPECT_LE(std::fabs(w->heading - startYaw), 30.0f) << "the first heading lies within 30 degrees of it";
  EXPECT_EQ(w->TargetRotation(), Vec3(0, w->heading, 0));

  wild.Seconds(1);
  EXPECT_NEAR(w->transform().Position().y, 0, 0.03f) << "after 1 s it has fallen onto the ground";

  int changes = 0;
  float heading = w->heading;
  float yaw = Yaw(*w);
  Vec3 at = w->transform().Position();
  for (int frame = 1; frame <= 20 * kFramesPerSecond; ++frame) {
    wild.Step();
    const std::string when = "at " + std::to_string(1 + frame * kStep) + " s";
    const Vec3 now = w->transform().Position();
    EXPECT_NEAR(Flat(now, at), 2 * kStep, 0.01f) << when << " it walks 2 m/s";
    EXPECT_NEAR(now.y, 0, 0.03f) << when << " it stays on the ground";
    EXPECT_LT(Tilt(*w), 0.01f) << when << " it stays level";
    // Each frame it closes frame time x interval (1/20) of the gap to the heading, so it
    // never turns by more than a twentieth of the widest change in one frame.
    const float turn = rt::DeltaAngle(yaw, Yaw(*w));
    EXPECT_LE(std::fabs(turn), 30.0f / 20 + 1e-3f) << when << " it eases round instead of swinging";
    if (w->heading != heading) {
      ++changes;
      EXPECT_EQ(frame % kFramesPerSecond, 0) << when << ": headings change on the second";
      EXPECT_LE(std::fabs(w->heading - Yaw(*w)), 30.0f + 1e-3f) << when << ": within 30 degrees of the yaw it had";
      heading = w->heading;
    } else {
      EXPECT_LE(std::fabs(rt::DeltaAngle(Yaw(*w), heading)), std::fabs(rt::DeltaAngle(yaw, heading)) + 1e-4f)
          << when << " it turns towards its heading";
    }
    yaw = Yaw(*w);
    at = now;
  }
  EXPECT_EQ(changes, 20) << "one new heading a second";
}

// Wanderers set facing just west of north or just east of it: their next headings may lie
// past 360 or below 0, as chosen, and they ease across north the short way, level.
TEST(WanderTest, HeadingsAcrossNorthAreKeptUnwrappedAndTurnedTheShortWay) {
  for (const float start : {350.0f, 5.0f}) {
    WildScene wild(static_cast<uint64_t>(start));
    wild.Ground();
    std::vector<WanderAI*> flock;
    for (int i = 0; i < 12; ++i) {
      flock.push_back(wild.Wanderer({static_cast<float>(i) * 3, 0, 0}, {1, 1, 30}));
      flock.back()->TurnTo(start);
    }
    wild.Step();
    std::vector<float> yaws;
    for (WanderAI* w : flock) yaws.push_back(Yaw(*w));
    bool crossed = false;
    for (int frame = 2; frame <= kFramesPerSecond + 10; ++frame) {
      wild.Step();
      for (size_t i = 0; i < flock.size(); ++i) {
        const WanderAI& w = *flock[i];
        std::ostringstream who;
        who << "wanderer " << i << " from " << start << " at frame " << frame << " (heading " << w.heading << ")";
        EXPECT_LE(std::fabs(rt::DeltaAngle(yaws[i], Yaw(w))), 30.0f / 20 + 1e-3f) << who.str() << " eases round";
        EXPECT_LT(Tilt(w), 0.01f) << who.str() << " stays level";
        yaws[i] = Yaw(w);
        if (frame >= kFramesPerSecond) {
          EXPECT_GE(w.heading, start - 30) << who.str();
          EXPECT_LE(w.heading, start + 30) << who.str();
          crossed |= w.heading > 360 || w.heading < 0;
        }
      }
    }
    EXPECT_TRUE(crossed) << "from " << start << ", some heading lies across north, not wrapped";
    // 10 frames after the change each has closed 1 - (19/20)^10 of its gap (about 40%).
    for (size_t i = 0; i < flock.size(); ++i) {
      const WanderAI& w = *flock[i];
      const float gap = rt::DeltaAngle(Yaw(w), w.heading);
      const float first = rt::DeltaAngle(start, w.heading);
      EXPECT_NEAR(gap, first * std::pow(19.0f / 20, 10), 0.05f)
          << "wanderer " << i << " from " << start << " towards " << w.heading << " eased the short way";
    }
  }
}

TEST(WanderTest, AWaryWandererDoublesBackFromTheWallItSeesAndKeepsToItsPen) {
  WildScene wild;
  wild.Ground();
  // Straight on to the north: it sees the wall 3 m ahead at the first search.
  WanderAI* w = wild.WaryWanderer({0, 0, 0}, {2, 1, 0}, {4, 100});
  w->TurnTo(0);
  wild.Wall("North", {0, 0.3f, 3.5f}, {2, 0.6f, 0.4f}, wildtest::kTargetLayer);
  wild.Step(5);
  EXPECT_FALSE(w->GetComponent<game::LineOfSight>()->visibleTargets.empty()) << "the first search sees the wall";
  EXPECT_NEAR(Yaw(*w), 0, 1e-3f) << "up to the first search it walks on north";
  wild.Step();
  EXPECT_NEAR(rt::DeltaAngle(Yaw(*w), 180), 0, 1e-2f) << "once it sees the wall it faces away from it";
  const float z = w->transform().Position().z;
  wild.Seconds(1);
  EXPECT_LT(w->transform().Position().z, z - 1.5f) << "and walks away south";

  // A pen of 2 m stones on the target layer, 16 m across: wanderers that see the stones turn
  // from them and stay inside, never pressed against the wall.
  WildScene pen(3);
  pen.Ground();
  constexpr float kHalf = 8;
  int stone = 0;
  for (float along = -kHalf + 1; along < kHalf; along += 2) {
    for (const Vec3& at : {Vec3{along, 0.3f, kHalf}, Vec3{along, 0.3f, -kHalf}}) {
      pen.Wall("Stone" + std::to_string(stone++), at, {2, 0.6f, 0.4f}, wildtest::kTargetLayer);
    }
    for (const Vec3& at : {Vec3{kHalf, 0.3f, along}, Vec3{-kHalf, 0.3f, along}}) {
      pen.Wall("Stone" + std::to_string(stone++), at, {0.4f, 0.6f, 2}, wildtest::kTargetLayer);
    }
  }
  std::vector<WanderAI*> hares;
  for (int i = 0; i < 6; ++i) hares.push_back(pen.WaryWanderer({-5.0f + 2 * i, 0, 0}, {1.5f, 1, 30}, {3, 100}));
  float closest = kHalf;
  int turns = 0;
  std::vector<float> before(hares.size());
  for (int frame = 0; frame < 60 * kFramesPerSecond; ++frame) {
    for (size_t i = 0; i < hares.size(); ++i) before[i] = hares[i]->heading;
    // Steady frames allocate nothing: walking, searches, heading changes and turns alike.
    std::optional<testsupport::AllocationCounter> counter;
    if (frame > 10 * kFramesPerSecond) counter.emplace();
    pen.Step();
    if (counter) {
      EXPECT_EQ(counter->Count(), 0) << "frame " << frame << " allocated";
    }
    counter.reset();
    for (size_t i = 0; i < hares.size(); ++i) turns += std::fabs(rt::DeltaAngle(before[i], hares[i]->heading)) > 31;
    pen.Step();
    for (WanderAI* h : hares) {
      const Vec3 p = h->transform().Position();
      closest = std::min(closest, kHalf - std::max(std::fabs(p.x), std::fabs(p.z)));
    }
  }
  EXPECT_GT(closest, 0.5f) << "in a minute no hare came within its own size of the wall";
  EXPECT_GT(turns, 6) << "each hare turned from the wall it saw, some more than once";
}

// The bundled level 3: hares in a walled meadow beside the start, wandering for a minute.
TEST(WanderTest, TheHaresOfLevelThreeWanderTheirMeadowAndKeepToIt) {
  testsupport::BundledGame game;
  game.frame = 1.0f / 30;
  ASSERT_NE(game.PlayLevel(3), nullptr);
  game.RunFor(0.5f);
  const rt::GameObject* meadow = game.engine.Find("Level3/Meadow");
  ASSERT_NE(meadow, nullptr);
  const Vec3 middle = meadow->transform().Position();
  std::vector<WanderAI*> hares = game.engine.FindObjectsOfType<WanderAI>();
  ASSERT_EQ(hares.size(), 5u);
  std::vector<Vec3> last;
  std::vector<float> walked(hares.size(), 0);
  for (WanderAI* h : hares) last.push_back(h->transform().Position());
  for (int second = 1; second <= 60; ++second) {
    game.RunFor(1);
    for (size_t i = 0; i < hares.size(); ++i) {
      const Vec3 p = hares[i]->transform().Position();
      const std::string who = hares[i]->Name() + " after " + std::to_string(second) + " s";
      // The wall's inner faces are 6.8 m and 4.8 m from the middle; a hare is 0.2 m round.
      EXPECT_LT(std::fabs(p.x - middle.x), 6.61f) << who << " is inside the meadow";
      EXPECT_LT(std::fabs(p.z - middle.z), 4.61f) << who << " is inside the meadow";
      EXPECT_NEAR(p.y, 0, 0.05f) << who << " is on the ground";
      walked[i] += Flat(p, last[i]);
      last[i] = p;
    }
  }
  for (size_t i = 0; i < hares.size(); ++i) {
    EXPECT_GT(walked[i], 40.0f) << hares[i]->Name() << " kept walking (1.2 m/s, less where it met a boulder)";
  }
  EXPECT_FALSE(game.log.Contains("WanderAI")) << "every hare has its mover";
}

}  // namespace
