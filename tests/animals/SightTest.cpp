// The sight cone at 1/20 s frames: what it lists (inside the angle, within the radius, in
// the open) and when (0.2 s after its first frame, then every 0.2 s, not while its object is
// inactive), the edges of the cone, and the debug lines the debug view draws from it.

#include "WildScene.h"

#include "animals/DebugLines.h"
#include "animals/DrawGizmoAt.h"
#include "animals/MyWayPoints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using game::LineOfSight;
using rt::Vec3;
using wildtest::kStep;
using wildtest::Names;
using wildtest::WildScene;
using Strings = std::vector<std::string>;

// Builds small scenes of one sensor, some targets and walls, steps them frame by frame and
// compares the sensor's visibleTargets with what should be seen. A new sensor needs one frame to
// start and kFramesPerSearch more before its first list, which is why the tests step 1 +
// kFramesPerSearch frames before reading it. Between searches the list is a snapshot, so moving or
// destroying a target shows its full effect only after the next search. Two further tests check
// the angle helper, which needs no frames, and the lines that AppendDebugLines collects from the
// scene.
constexpr int kFramesPerSearch = 4;  // 0.2 s at 1/20 s

// A point `distance` m from the origin at compass angle `degrees` (0 is +z, 90 is +x), at
// height `y`.
Vec3 At(float degrees, float distance, float y = 0) {
  // Sine goes to x and cosine to z because the angle is measured from +z. At(-30, 6) is about (-3,
  // 0, 5.2), to the left of a sensor that looks along +z.
  const float a = degrees * rt::kDeg2Rad;
  return {std::sin(a) * distance, y, std::cos(a) * distance};
}

// Formats a list for failure messages, as in "[Ahead, Behind]"; an empty list gives "[]".
std::string Join(const Strings& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return "[" + out + "]";
}

TEST(SightTest, TargetsInsideTheConeAndInTheOpenAreListedEveryFifthOfASecond) {
  WildScene wild;
  LineOfSight* sight = wild.Sensor({0, 0, 0});  // 10 m, 90 degrees, looking along +z
  wild.Target("Ahead", {0, 0, 5});
  wild.Target("Aside", At(-30, 6));
  wild.Target("TooFar", {0, 0, 11});
  wild.Target("TooWide", At(60, 4));
  wild.Target("Behind", {0, 0, -5});
  wild.Target("Hidden", {2, 0, 8});
  wild.Wall("Rock", {1, 0, 4}, {1, 2, 0.2f});  // across the line to Hidden only
  wild.Target("BeforeTheHedge", {-2, 0, 4});
  wild.Wall("Hedge", {-3, 0, 6}, {1, 2, 1});  // on the same line, but beyond the target
  // At 7 m and about 4 degrees off the axis it would be seen, so only its layer keeps it out of
  // the list.
  wild.Target("OffTheTargetLayers", {0.5f, 0, 7}, 0);

  // 0 means no search has listed anything yet. The loop ends at the first filled list or after 10
  // frames, and the expected value is 1 + 4 = 5.
  int firstSearch = 0;
  for (int frame = 1; frame <= 10 && !firstSearch; ++frame) {
    wild.Step();
    if (!sight->visibleTargets.empty()) firstSearch = frame;
  }
  EXPECT_EQ(firstSearch, 1 + kFramesPerSearch) << "the first search comes 0.2 s after the first frame";
  EXPECT_EQ(Names(*sight), (Strings{"Ahead", "Aside", "BeforeTheHedge"}))
      << "inside the angle, within the radius and in the open, in the order the overlap gives";

  // Between searches the list stands; the next search, 0.2 s later, sees the new places.
  rt::GameObject* behind = wild.engine.Find("Behind");
  rt::GameObject* aside = wild.engine.Find("Aside");
  // The two swap roles: Behind comes to about 9 degrees off the axis at 3 m, while Aside goes to
  // 100 degrees, well past the 45 degree half angle.
  behind->transform().SetPosition({0.5f, 0, 3});
  aside->transform().SetPosition(At(-100, 6));
  // Three frames without a search; the Step after the loop is the fourth and brings the new list.
  for (int frame = 1; frame < kFramesPerSearch; ++frame) {
    wild.Step();
    EXPECT_EQ(Names(*sight), (Strings{"Ahead", "Aside", "BeforeTheHedge"}))
        << frame << " frames after a search the last search's list still holds";
  }
  wild.Step();
  EXPECT_EQ(Names(*sight), (Strings{"Ahead", "Behind", "BeforeTheHedge"}))
      << "0.2 s after the first search the moved targets are seen where they are now: " << Join(Names(*sight));

  // A listed target that is destroyed reads as missing until the next search drops it.
  rt::Destroy(wild.engine.Find("Ahead"));
  // One frame after the last search, so the list has not been rebuilt: it keeps three entries, the
  // first of them now empty.
  wild.Step();
  ASSERT_EQ(sight->visibleTargets.size(), 3u);
  EXPECT_FALSE(sight->visibleTargets[0]) << "the destroyed target's entry reads as missing";
  wild.Step(kFramesPerSearch);
  EXPECT_EQ(Names(*sight), (Strings{"Behind", "BeforeTheHedge"})) << "and the next search no longer lists it";
}

// One sensor at the origin looking along +z, one target, perhaps a wall: seen how many times?
TEST(SightTest, WhatTheConeSeesAndWhatItDoesNot) {
  struct Case {
    const char* what;
    std::function<void(WildScene&)> build;
    int listed;  // entries for the target after the first search
    // In order: radius in metres, view angle in degrees, target layer mask, obstacle layer mask.
    // Cases that leave it out get the defaults, 10 m and 90 degrees.
    wildtest::SightSettings sight = {};
    // Yaw 90 turns the sensor to face +x. A target at (5, 0, 0.5) is then about 6 degrees off its
    // axis and seen, while one at (0, 0, 5) is 90 degrees off and not.
    float sensorYaw = 0;
  };
  // The angle is judged at the target's centre and the limit itself is outside: with a half angle
  // of 45 degrees, 44.5 is listed, 45 and 45.5 are not. The radius is judged by the collider, so a
  // centre at 10.2 m still counts where one at 10.4 m does not.
  const Case cases[] = {
      {"a target just inside the half angle", [](WildScene& w) { w.Target("T", At(44.5f, 5)); }, 1},
      {"a target exactly at half the view angle", [](WildScene& w) { w.Target("T", {5, 0, 5}); }, 0},
      {"a target exactly at half the view angle, on the other side", [](WildScene& w) { w.Target("T", {-3, 0, 3}); }, 0},
      {"a target just outside the half angle", [](WildScene& w) { w.Target("T", At(45.5f, 5)); }, 0},
      {"a target whose ball reaches into the radius, its centre beyond",
       [](WildScene& w) { w.Target("T", {0, 0, 10.2f}); }, 1},
      {"a target whose ball stops short of the radius", [](WildScene& w) { w.Target("T", {0, 0, 10.4f}); }, 0},
      {"a target above the sensor, inside a cone that points up",
       [](WildScene& w) {
         // Turning the sensor here works because the loop below creates it before it calls build.
         // The target straight overhead shows that the angle is measured in three dimensions, not
         // just on the ground plane.
         w.engine.Find("Sensor")->transform().SetEulerAngles({-90, 0, 0});
         w.Target("T", {0, 6, 0});
       },
       1},
      {"a target behind a wall on the obstacle layers",
       [](WildScene& w) {
         w.Target("T", {0, 0, 6});
         w.Wall("Wall", {0, 0, 3}, {2, 2, 0.2f});
       },
       0},
      {"a target in front of a wall on the obstacle layers",
       [](WildScene& w) {
         w.Target("T", {0, 0, 3});
         w.Wall("Wall", {0, 0, 6}, {2, 2, 0.2f});
       },
       1},
      {"a target whose own ball touches a wall just behind it",
       [](WildScene& w) {
         w.Target("T", {0, 0, 5});
         // The wall's near face is at 5.4 - 0.1 = 5.3 m, beyond the target's centre at 5 m, so the
         // line of sight to the centre stays open.
         w.Wall("Wall", {0, 0, 5.4f}, {2, 2, 0.2f});
       },
       1},
      {"a target behind a wall on another layer",
       [](WildScene& w) {
         w.Target("T", {0, 0, 6});
         w.Wall("Fence", {0, 0, 3}, {2, 2, 0.2f}, 3);
       },
       1},
      {"a target behind a wall that is a trigger",
       [](WildScene& w) {
         w.Target("T", {0, 0, 6});
         w.Wall("Mist", {0, 0, 3}, {2, 2, 0.2f})->GetComponent<rt::Collider>()->SetIsTrigger(true);
       },
       1},
      {"a target on a layer the cone does not look at", [](WildScene& w) { w.Target("T", {0, 0, 5}, 3); }, 0},
      {"a target with two colliders in range",
       [](WildScene& w) { w.Target("T", {0, 0, 5})->AddComponent<rt::BoxCollider>()->SetSize({0.4f, 0.4f, 0.4f}); },
       2},
      {"a target to the right of a sensor turned right", [](WildScene& w) { w.Target("T", {5, 0, 0.5f}); }, 1, {}, 90},
      {"a target ahead of a sensor turned right", [](WildScene& w) { w.Target("T", {0, 0, 5}); }, 0, {}, 90},
      {"a target on a mask of several layers", [](WildScene& w) { w.Target("T", {0, 0, 5}, 3); }, 1,
       {10, 90, (1 << 3) | (1 << wildtest::kTargetLayer), 1 << wildtest::kWallLayer}},
      {"a target inside a 0 degree cone", [](WildScene& w) { w.Target("T", {0, 0, 5}); }, 0, {10, 0}},
      {"a target inside a 0 m radius", [](WildScene& w) { w.Target("T", {0, 0, 0.1f}); }, 0, {0, 90}},
  };
  for (const Case& c : cases) {
    // A new scene for each case, so no target, wall or search timing carries over.
    WildScene wild;
    LineOfSight* sight = wild.Sensor({0, 0, 0}, c.sensorYaw, c.sight);
    c.build(wild);
    wild.Step(1 + kFramesPerSearch);
    int listed = 0;
    // The reference is tested before Name() is called, since an entry whose target is gone reads
    // as missing. Entries are counted, not distinct targets: a target with two colliders is listed
    // twice.
    for (const rt::Ref<rt::Transform>& t : sight->visibleTargets) listed += t && t->Name() == "T";
    EXPECT_EQ(listed, c.listed) << c.what << ": listed " << Join(Names(*sight));
  }
}

TEST(SightTest, AnInactiveSensorDoesNotSearchAndSearchesAgainOnceActive) {
  WildScene wild;
  LineOfSight* sight = wild.Sensor({0, 0, 0});
  rt::GameObject* target = wild.Target("T", {0, 0, 5});
  wild.Step(1 + kFramesPerSearch);
  ASSERT_EQ(Names(*sight), Strings{"T"});

  sight->gameObject().SetActive(false);
  target->transform().SetPosition({0, 0, -5});
  // 20 frames, time for five searches. The target has moved behind the sensor, so even one search
  // would have emptied the list.
  wild.Seconds(1);
  EXPECT_EQ(Names(*sight), Strings{"T"}) << "while inactive it keeps the last search's list";

  sight->gameObject().SetActive(true);
  // After reactivation the search comes on the fourth frame, not the fifth as for a new sensor, so
  // three frames must still show the old list.
  wild.Step(kFramesPerSearch - 1);
  EXPECT_EQ(Names(*sight), Strings{"T"}) << "back in the scene, the first search waits 0.2 s";
  wild.Step();
  EXPECT_TRUE(sight->visibleTargets.empty()) << "then it searches again and sees the target has gone behind";
}

TEST(SightTest, DirectionsFromAngles) {
  WildScene wild;
  // The position is off the origin to show that it does not enter into the direction. With global
  // false the yaw of 90 is added: -90 becomes 0, which is +z, and 90 becomes 180, which is -z.
  // With global true the yaw is ignored, and 450 comes out the same as 90.
  LineOfSight* sight = wild.Sensor({3, 0, 4}, 90);
  struct Case {
    float angle;
    bool global;
    Vec3 want;
  } cases[] = {
      {0, true, {0, 0, 1}},     {90, true, {1, 0, 0}},   {-90, true, {-1, 0, 0}}, {180, true, {0, 0, -1}},
      {0, false, {1, 0, 0}},    {-90, false, {0, 0, 1}}, {90, false, {0, 0, -1}}, {450, true, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    const Vec3 got = sight->DirFromAngle(c.angle, c.global);
    EXPECT_LT(rt::Distance(got, c.want), 1e-5f)
        << "DirFromAngle(" << c.angle << ", " << (c.global ? "global" : "from the yaw of 90") << ") gave (" << got.x
        << ", " << got.y << ", " << got.z << ")";
  }
}

// What the debug view is given: the cone at the sensor's yaw and radius, a line to each
// target seen, the markers' spheres and the waypoint links that ask to be drawn.
TEST(SightTest, DebugLinesOutlineTheConeWhatItSeesAndTheMarkers) {
  WildScene wild;
  // Facing +x with a 60 degree angle, the cone reaches 30 degrees to either side. Seen lies 4 m
  // ahead and 0.5 m aside, about 7 degrees off the axis.
  LineOfSight* sight = wild.Sensor({2, 0, 1}, 90, {6, 60});
  wild.Target("Seen", {6, 0, 1.5f});
  rt::GameObject* marker = wild.engine.CreateObject("Marker");
  marker->transform().SetPosition({-4, 1, 0});
  marker->AddComponent<game::DrawGizmoAt>();
  rt::GameObject* a = wild.engine.CreateObject("WaypointA");
  rt::GameObject* b = wild.engine.CreateObject("WaypointB");
  b->transform().SetPosition({0, 0, 9});
  auto* link = a->AddComponent<game::MyWayPoints>();
  link->DrawWayPoints = true;
  link->ConnectedWP = {&b->transform()};
  // The link back is set but its DrawWayPoints is not, so counting each direction apart shows
  // which waypoint drew the line.
  b->AddComponent<game::MyWayPoints>()->ConnectedWP = {&a->transform()};  // not asked to be drawn
  wild.Step(1 + kFramesPerSearch);

  std::vector<game::DebugLine> lines;
  game::AppendDebugLines(wild.engine, lines);
  const Vec3 eye = sight->transform().Position();
  bool leftEdge = false, rightEdge = false, toTarget = false;
  int markerLines = 0, aToB = 0, bToA = 0;
  for (const game::DebugLine& l : lines) {
    aToB += l.from == a->transform().Position() && l.to == b->transform().Position();
    bToA += l.from == b->transform().Position() && l.to == a->transform().Position();
    // Each end of a line is sorted by where it lies: marker, eye, target, waypoint, and what is
    // left must be the cone's arc. The known points have to be skipped first, or they would fail
    // the radius check.
    for (const Vec3& p : {l.from, l.to}) {
      if (rt::Distance(p, marker->transform().Position()) < 1.5f) {
        EXPECT_NEAR(rt::Distance(p, marker->transform().Position()), 1.0f, 1e-4f) << "the marker's sphere is 1 m across each way";
        ++markerLines;
        continue;
      }
      const float out = rt::Distance(p, eye);
      // The eye is where the cone's edges meet; it is not on the arc and has no bearing from
      // itself.
      if (out < 1e-5f) continue;
      if (rt::Distance(p, wild.engine.Find("Seen")->transform().Position()) < 1e-5f) {
        toTarget = true;
        continue;
      }
      if (p == b->transform().Position() || p == a->transform().Position()) continue;
      // Everything else is the cone: on its far arc, no wider than its angle about +x.
      EXPECT_NEAR(out, 6.0f, 1e-4f) << "a point of the cone lies on its radius";
      // Signed about the up axis, so the left edge comes out at -30 and the right edge at +30.
      // Both must turn up among the lines, while points in between need only stay within the
      // limits.
      const float bearing = rt::SignedAngle(rt::vec::kRight, p - eye, rt::vec::kUp);
      EXPECT_LE(std::fabs(bearing), 30.0f + 1e-3f) << "and within half the view angle of the sensor's forward";
      leftEdge |= std::fabs(bearing + 30) < 1e-3f;
      rightEdge |= std::fabs(bearing - 30) < 1e-3f;
    }
  }
  EXPECT_TRUE(leftEdge && rightEdge) << "the cone's edges are drawn out to its radius";
  EXPECT_TRUE(toTarget) << "a line goes to the target seen";
  EXPECT_EQ(aToB, 1) << "the waypoint that asks to be drawn links to its neighbour";
  EXPECT_EQ(bToA, 0) << "the one that does not ask is not drawn";
  EXPECT_GT(markerLines, 0) << "the marker is drawn";
}

}  // namespace
