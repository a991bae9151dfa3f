// The navigation mesh and its agents, in small scenes run with a fixed frame time: agents
// walk around what the bake saw, stop and turn as asked, and the bake leaves out what moves.

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/nav/NavSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/TerrainCollider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

using rt::Vec3;

// Seconds per frame. The simulated time depends on this alone and not on the clock, so the
// distances and times expected below do not vary with the machine's speed.
constexpr float kFrame = 1.0f / 30;

// GoogleTest builds a new fixture for each test, so every test starts with its own empty engine
// and log, and no mesh or agent carries over.
class NavTest : public testing::Test {
 protected:
  rt::Engine engine;
  // Declared after the engine, so it is constructed later and destroyed first: it does not see
  // what the engine logs while being built.
  rt::LogCapture log;

  // A terrain collider `size` wide with its corner at `corner`; `height(x, z)` in metres
  // above the corner for grid points in terrain coordinates (flat when empty).
  rt::TerrainCollider* Ground(Vec3 corner, Vec3 size, int samples = 17,
                              const std::function<float(float, float)>& height = {}) {
    rt::GameObject* o = engine.CreateObject("Ground");
    o->transform().SetPosition(corner);
    auto* terrain = o->AddComponent<rt::TerrainCollider>();
    // Row after row along x, with z choosing the row; the index z * samples + x below must keep to
    // that order.
    std::vector<float> h(static_cast<size_t>(samples * samples), 0.0f);
    for (int z = 0; z < samples; ++z) {
      for (int x = 0; x < samples; ++x) {
        // The samples span samples - 1 intervals, so the last one falls on the far edge: 17
        // samples over 30 m are 1.875 m apart.
        const float px = size.x * static_cast<float>(x) / static_cast<float>(samples - 1);
        const float pz = size.z * static_cast<float>(z) / static_cast<float>(samples - 1);
        // The collider takes heights as fractions of size.y, hence the division: 6 m on a terrain
        // 8 m high is stored as 0.75. An empty std::function tests false here; calling it would
        // throw.
        if (height) h[static_cast<size_t>(z * samples + x)] = height(px, pz) / size.y;
      }
    }
    terrain->SetHeights(samples, samples, h, size);
    return terrain;
  }
  rt::GameObject* Box(const std::string& name, Vec3 position, Vec3 size) {
    rt::GameObject* o = engine.CreateObject(name);
    o->transform().SetPosition(position);
    o->AddComponent<rt::BoxCollider>()->SetSize(size);
    return o;
  }
  // At an acceleration of 20 the default speed of 3 is reached in 0.15 s, so the distances checked
  // below are nearly speed times time.
  rt::NavMeshAgent* Agent(const std::string& name, Vec3 position, float speed = 3) {
    rt::GameObject* o = engine.CreateObject(name);
    o->transform().SetPosition(position);
    auto* agent = o->AddComponent<rt::NavMeshAgent>();
    agent->speed = speed;
    agent->acceleration = 20;
    agent->radius = 0.4f;
    return agent;
  }
  rt::NavSystem& Nav() { return engine.Get<rt::NavSystem>(); }
  // Rounds to the nearest whole frame; a quotient that comes out just under 60 would lose a frame
  // if it were truncated.
  void Seconds(float s) { engine.RunFrames(static_cast<int>(std::lround(s / kFrame)), kFrame); }
  // Runs frames until `done` or `limit` seconds; calls `each` after every frame.
  float RunUntil(const std::function<bool()>& done, float limit, const std::function<void()>& each = {}) {
    // Returns the simulated time used. `done` is asked before each frame, so a condition that
    // already holds runs none. Reaching the limit is not reported as a failure, so callers must
    // check their condition again afterwards.
    float t = 0;
    while (t < limit && !done()) {
      engine.Frame(kFrame);
      t += kFrame;
      if (each) each();
    }
    return t;
  }
  // Leaves out y, because an agent's height may differ a little from the ground it was sent to.
  static float Flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
};

TEST_F(NavTest, AnAgentWalksAroundAWallAndItsRemainingDistanceFollowsThePath) {
  Ground({-15, 0, -15}, {30, 1, 30});
  Box("Wall", {0, 1, 0}, {12, 2, 1});
  rt::NavMeshAgent* agent = Agent("Walker", {0, 0, -8});
  const Vec3 goal{0, 0, 8};

  std::vector<Vec3> corners;
  // Asked before the first frame and without a call to Bake, so the query must get its mesh by
  // itself.
  ASSERT_EQ(Nav().CalculatePath({0, 0, -8}, goal, corners), rt::NavPathStatus::Complete);
  float pathLength = 0;
  // Adds up the legs between neighbouring corners. The straight line is 16 m; round the end of the
  // wall at x = 6 it is about 9.6 + 1 + 9.6 = 20.2 m before the agent's radius is added, well
  // above the 18 m asked for below.
  for (size_t i = 1; i < corners.size(); ++i) pathLength += rt::Distance(corners[i - 1], corners[i]);
  EXPECT_GT(pathLength, 16.0f + 2.0f) << "the path goes round the wall, not through it";
  EXPECT_GT(corners.size(), 2u);

  ASSERT_TRUE(agent->SetDestination(goal));
  EXPECT_TRUE(agent->PathPending()) << "the search runs in the crowd's update";
  EXPECT_NEAR(agent->RemainingDistance(), 16.0f, 0.3f) << "while pending: the straight distance";
  engine.Frame(kFrame);
  ASSERT_TRUE(agent->HasPath());
  EXPECT_NEAR(agent->RemainingDistance(), pathLength, 0.5f) << "then the length along the path";

  bool crossedWall = false;
  float fastest = 0;
  Vec3 last = agent->transform().Position();
  RunUntil([&] { return Flat(agent->transform().Position(), goal) < 0.2f; }, 20, [&] {
    const Vec3 p = agent->transform().Position();
    // Once true it stays true, so a single frame inside the wall is enough to fail. The limits are
    // the wall's half sizes, 6 m in x and 0.5 m in z.
    crossedWall = crossedWall || (std::abs(p.x) < 6 && std::abs(p.z) < 0.5f);
    // Speed is measured from how far the object really moved in the frame, so a jump would show up
    // here even if the agent reported a modest velocity.
    fastest = std::max(fastest, Flat(p, last) / kFrame);
    last = p;
  });
  EXPECT_LT(Flat(agent->transform().Position(), goal), 0.2f) << "it arrives";
  EXPECT_FALSE(crossedWall) << "and never walked through the wall";
  EXPECT_LE(fastest, 3.0f * 1.05f) << "at no more than its speed";
  EXPECT_LT(agent->RemainingDistance(), 0.2f);
  EXPECT_NEAR(agent->transform().Position().y, 0, 0.25f) << "on the ground";
}

// The grid is 0.5 m apart, so the height function raises only the column at x = 10, which is x = 0
// in the world. It falls from 6 m to 0 within half a metre on both sides, a slope of about 85
// degrees.
TEST_F(NavTest, PointsOffTheMeshFindTheWalkablePointNearestThem) {
  // Flat ground with a ridge whose flanks are far too steep to walk.
  Ground({-10, 0, -10}, {20, 8, 20}, 41, [](float x, float) { return std::abs(x - 10) < 0.3f ? 6.0f : 0.0f; });
  rt::NavMeshAgent* agent = Agent("Walker", {-6, 0, 0});
  Vec3 onMesh;
  EXPECT_FALSE(Nav().SamplePosition({0, 3, 0}, 0.5f, onMesh)) << "nothing walkable on the ridge's flank";
  ASSERT_TRUE(agent->SetDestination({0, 3, 0})) << "but a destination there takes the nearest walkable point";
  EXPECT_LT(Flat(agent->Destination(), {0, 0, 0}), 3.0f);
  EXPECT_LT(agent->Destination().y, 1.0f);
  // The ground ends at x = 10, which leaves this point 190 m out. The refused call must also leave
  // the earlier destination in place, as the next check asks.
  EXPECT_FALSE(agent->SetDestination({200, 0, 0})) << "nothing walkable anywhere near";
  EXPECT_LT(Flat(agent->Destination(), {0, 0, 0}), 3.0f) << "the previous destination stays";
  std::vector<Vec3> corners;
  EXPECT_EQ(Nav().CalculatePath({-6, 0, 0}, {6, 0, 0}, corners), rt::NavPathStatus::Partial)
      << "the far side of the ridge is reachable by no path";
}

TEST_F(NavTest, AStoppedAgentBrakesAndHoldsAndResumesItsPath) {
  Ground({-20, 0, -5}, {40, 1, 10});
  rt::NavMeshAgent* agent = Agent("Walker", {-15, 0, 0}, 4);
  ASSERT_TRUE(agent->SetDestination({15, 0, 0}));
  Seconds(2);
  // Two seconds at 4 m/s are at most 8 m; asking for 6 leaves room for getting up to speed.
  const float moving = agent->transform().Position().x;
  EXPECT_GT(moving, -15 + 6) << "it walked at about its speed";
  agent->isStopped = true;
  // Braking from 4 m/s at 20 m/s² takes 0.2 s and about 0.4 m, so the agent is at rest well before
  // this second is over, and the next one measures holding alone.
  Seconds(1);
  const Vec3 halted = agent->transform().Position();
  Seconds(1);
  EXPECT_LT(Flat(agent->transform().Position(), halted), 1e-3f) << "stopped, it holds";
  EXPECT_LT(halted.x - moving, 4.0f * 0.5f) << "after braking at its acceleration";
  EXPECT_TRUE(agent->HasPath()) << "the path is kept";
  agent->isStopped = false;
  agent->speed = 8;
  // Reaching 8 m/s takes 0.4 s and about 1.6 m, and the last 0.1 s adds 0.8 m, so roughly 2.4 m
  // are expected. No new destination is set: the kept path must be enough.
  Seconds(0.5f);
  EXPECT_GT(agent->transform().Position().x - halted.x, 2.0f) << "resumed, at its new speed";
}

TEST_F(NavTest, AgentsTurnTheirObjectsAsAskedAndLeaveTheCrowdWhenDisabled) {
  Ground({-20, 0, -20}, {40, 1, 40});
  rt::NavMeshAgent* upright = Agent("Upright", {-10, 0, 0});
  rt::NavMeshAgent* tilted = Agent("Tilted", {-10, 0, 5});
  tilted->updateUpAxis = false;
  tilted->transform().SetRotation(rt::Euler(10, 0, 0));
  rt::NavMeshAgent* fixed = Agent("Fixed", {-10, 0, -5});
  fixed->updateRotation = false;
  for (rt::NavMeshAgent* a : {upright, tilted, fixed}) {
    ASSERT_TRUE(a->SetDestination(a->transform().Position() + Vec3(20, 0, 0)));
  }
  Seconds(2);
  EXPECT_GT(upright->transform().Forward().x, 0.99f) << "faces +x, where it walks";
  EXPECT_NEAR(upright->transform().Up().y, 1, 1e-4f);
  // Looser than for the upright agent because the tilt itself shortens this: with a pitch of 10
  // degrees a perfect heading gives cos(10°) = 0.985, which could not pass 0.99.
  EXPECT_GT(tilted->transform().Forward().x, 0.95f);
  EXPECT_NEAR(rt::Angle(tilted->transform().Up(), rt::vec::kUp), 10, 0.5f) << "keeps its tilt";
  EXPECT_NEAR(fixed->transform().Forward().z, 1, 1e-5f) << "not turned";
  EXPECT_GT(fixed->transform().Position().x, -5.0f) << "but moved";

  fixed->SetEnabled(false);
  EXPECT_FALSE(fixed->IsOnNavMesh());
  const Vec3 parked = fixed->transform().Position();
  Seconds(1);
  EXPECT_EQ(fixed->transform().Position(), parked) << "a disabled agent stays put";
  fixed->SetEnabled(true);
  Seconds(1);
  EXPECT_TRUE(fixed->IsOnNavMesh());
  // Disabling drops the destination, so the agent must be given a new one before it walks again.
  EXPECT_EQ(fixed->PathState(), rt::NavPathState::None) << "re-enabled without a destination";
  EXPECT_LT(Flat(fixed->transform().Position(), parked), 0.3f);

  // Moving the object in code puts the agent there.
  upright->transform().SetPosition({-15, 0, 15});
  engine.Frame(kFrame);
  EXPECT_LT(Flat(upright->NextPosition(), {-15, 0, 15}), 0.3f);

  // Standing, the agent leaves its object alone; turned by code, it turns on from there.
  upright->ResetPath();
  Seconds(1);
  // Read only after a second of standing, so that the writes made while braking are not counted.
  const uint64_t stamp = upright->transform().ChangeStamp();
  Seconds(0.5f);
  EXPECT_EQ(upright->transform().ChangeStamp(), stamp) << "a standing agent's object is not written";
  upright->transform().SetRotation(rt::Euler(0, 180, 0));
  ASSERT_TRUE(upright->SetDestination(upright->transform().Position() + Vec3(20, 0, 0)));
  // Five frames are a sixth of a second, short enough to catch the turn midway. From a yaw of 180
  // the forward z starts at -1 and would reach 0 when facing +x; a turn taken up from the old
  // heading would already be near 0.
  engine.RunFrames(5, kFrame);
  EXPECT_LT(upright->transform().Forward().z, -0.5f) << "turns from where code left it, at its turning rate";
}

TEST_F(NavTest, TheBakeLeavesOutBodiesAgentsTriggersAndOtherLayers) {
  Ground({-15, 0, -15}, {30, 1, 30});
  // Four walls across the straight way, none of which the bake may see.
  rt::GameObject* body = Box("Body", {-6, 1, 0}, {2, 2, 2});
  body->AddComponent<rt::Rigidbody>()->SetIsKinematic(true);
  Box("Trigger", {-2, 1, 0}, {2, 2, 2})->GetComponent<rt::BoxCollider>()->SetIsTrigger(true);
  Box("OtherLayer", {2, 1, 0}, {2, 2, 2})->layer = 9;
  rt::NavMeshAgent* carrier = Agent("Carrier", {6, 0, 10});
  Box("Carried", {6, 1, 0}, {2, 2, 2})->transform().SetParent(&carrier->transform());
  rt::NavMeshSettings settings;
  // Clears bit 9 alone, so every layer but that of the box above is baked.
  settings.layerMask = ~(1 << 9);
  engine.CreateObject("Surface")->AddComponent<rt::NavMeshSurface>()->settings = settings;

  ASSERT_TRUE(Nav().Bake());
  std::vector<Vec3> corners;
  ASSERT_EQ(Nav().CalculatePath({-10, 0, 0}, {10, 0, 0}, corners), rt::NavPathStatus::Complete);
  // Two corners are just the start and the end. The boxes stand on the line z = 0, so any one of
  // them in the mesh would force a bend.
  EXPECT_EQ(corners.size(), 2u) << "a straight walk: nothing was in the way";

  Box("Rock", {0, 1, 4}, {2, 2, 2});
  // The rock was added after the first bake, so the mesh must be baked again before the path can
  // know of it.
  ASSERT_TRUE(Nav().Bake());
  ASSERT_EQ(Nav().CalculatePath({0, 0, 0}, {0, 0, 8}, corners), rt::NavPathStatus::Complete);
  EXPECT_GT(corners.size(), 2u) << "a plain static box is in the way";
  std::vector<Vec3> triangles;
  Nav().MeshTriangles(triangles);
  ASSERT_FALSE(triangles.empty());
  int underRock = 0;
  // Three consecutive points make one triangle, and the bound stops before an incomplete one.
  for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
    const Vec3 c = (triangles[i] + triangles[i + 1] + triangles[i + 2]) / 3.0f;
    // Adds 1 when the triangle's centre lies within the rock's 2 m square. The limit on y leaves
    // out the top of the rock, which is flat and may carry mesh of its own.
    underRock += std::abs(c.x) < 1 && std::abs(c.z - 4) < 1 && c.y < 1;
  }
  EXPECT_EQ(underRock, 0) << "no walkable ground under the rock";
}

TEST_F(NavTest, AgentsFollowHillsAndTheCrowdGrowsForAHerd) {
  // Runs between 0 and 4 m, which stays within the terrain's height of 5 and so gives fractions of
  // at most 0.8.
  auto hills = [](float x, float z) { return 2.0f * std::sin(x * 0.15f) * std::cos(z * 0.15f) + 2.0f; };
  rt::TerrainCollider* ground = Ground({0, 0, 0}, {60, 5, 60}, 31, hills);
  std::vector<rt::NavMeshAgent*> herd;
  for (int i = 0; i < 70; ++i) {
    // Seven rows of ten, 2 m apart, which is clear of the 0.4 m radius. All start at y = 0
    // although the ground there is higher, so placing them has to find the surface.
    herd.push_back(Agent("A" + std::to_string(i), {5.0f + static_cast<float>(i % 10) * 2, 0,
                                                    5.0f + static_cast<float>(i / 10) * 2}));
  }
  engine.Frame(kFrame);
  EXPECT_EQ(Nav().Stats().agents, 70) << "every agent is placed";
  EXPECT_GE(Nav().Stats().crowdCapacity, 70);
  for (rt::NavMeshAgent* a : herd) a->SetDestination({50, 0, 50});
  float worst = 0;
  Seconds(3);
  for (rt::NavMeshAgent* a : herd) {
    const Vec3 p = a->transform().Position();
    // The terrain's corner is at the origin, so a height above the corner and a world y are the
    // same number and can be subtracted directly.
    worst = std::max(worst, std::abs(p.y - ground->SampleHeight(p)));
  }
  EXPECT_LT(worst, 0.35f) << "agents stand on the hills, within the bake's height error and resolution";
}

TEST_F(NavTest, WithNothingToWalkOnTheBakeSaysSoOnce) {
  rt::NavMeshAgent* agent = Agent("Lost", {0, 0, 0});
  // Fifteen frames without anything to walk on, each an occasion to log the message again; the
  // count of 1 below shows that it is not repeated.
  Seconds(0.5f);
  EXPECT_FALSE(agent->SetDestination({5, 0, 0}));
  EXPECT_FALSE(agent->IsOnNavMesh());
  EXPECT_EQ(log.Count("navigation: no mesh baked: the scene has no terrain or static collider to walk on"), 1u);
  // With no mesh there is no length to give, so callers must compare with this constant before
  // using the distance as a number.
  EXPECT_EQ(agent->RemainingDistance(), rt::NavMeshAgent::kUnknownDistance);
}

}  // namespace
