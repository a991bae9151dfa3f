// Ray casts and sphere overlaps with layer masks and triggers, ignore pairs and the layer
// matrix in the simulation, and the mesh and terrain colliders they all see.

#include "PhysicsScene.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace physicstest;
using rt::Vec3;

namespace {

// Googletest builds a new fixture for each test, so every test works on its own engine and scene
// builder.
class QueryTest : public testing::Test {
 protected:
  rt::Engine engine;
  SceneBuilder scene{engine};
};

// No frame runs in this test, so the rays have to see colliders, layers and trigger flags as they
// were just set, without waiting for a physics step.
TEST_F(QueryTest, RaycastFindsTheClosestHitThatPassesItsMaskDistanceAndTriggerRules) {
  rt::GameObject* gate = scene.StaticBox("Gate", {0, 0, 3}, {2, 2, 0.2f});
  gate->GetComponent<rt::BoxCollider>()->SetIsTrigger(true);
  rt::GameObject* nearBox = scene.Box("Near", {0, 0, 5}, {1, 1, 1}, 1);
  nearBox->layer = 8;
  rt::GameObject* farBox = scene.StaticBox("Far", {0, 0, 10}, {1, 1, 1});
  farBox->layer = 9;
  rt::Physics::SetGravity({0, 0, 0});

  struct Case {
    const char* what;
    float maxDistance;
    rt::LayerMask mask;
    rt::QueryTriggers triggers;
    const char* expected;  // nullptr: no hit
    float distance;
  };
  // Distances are to the near faces: the gate, 0.2 m thick at z = 3, starts at 2.9, and the unit
  // boxes at 4.5 and 9.5. The 4.4 m limit thus ends 0.1 m short of Near. The empty mask is paired
  // with Collide, so the mask alone must reject the gate.
  const Case cases[] = {
      {"defaults skip the trigger", rt::Physics::kInfinity, rt::kAllLayers, rt::QueryTriggers::UseGlobal, "Near", 4.5f},
      {"a mask of layer 9 skips the nearer box", 100, rt::LayerBit(9), rt::QueryTriggers::UseGlobal, "Far", 9.5f},
      {"too short", 4.4f, rt::kAllLayers, rt::QueryTriggers::Ignore, nullptr, 0},
      {"asked for, the trigger is hit", 100, rt::kAllLayers, rt::QueryTriggers::Collide, "Gate", 2.9f},
      {"no layer at all", 100, 0, rt::QueryTriggers::Collide, nullptr, 0},
  };
  for (const Case& c : cases) {
    rt::RaycastHit hit;
    // The direction is 2 long, yet Near must report 4.5 m, not the 2.25 lengths of this vector
    // that reach it.
    const bool found = rt::Physics::Raycast({0, 0, 0}, {0, 0, 2}, hit, c.maxDistance, c.mask, c.triggers);
    ASSERT_EQ(found, c.expected != nullptr) << c.what;
    // After an expected miss there is no hit to describe, and the checks below read through
    // hit.collider.
    if (!found) continue;
    EXPECT_EQ(hit.collider->gameObject().name, c.expected) << c.what;
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f) << c.what;
    EXPECT_NEAR(hit.point.z, c.distance, 1e-3f) << c.what;
    EXPECT_NEAR(hit.normal.z, -1, 1e-4f) << c.what;
  }
  rt::RaycastHit hit;
  ASSERT_TRUE(rt::Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.rigidbody, Body(nearBox)) << "a hit names the collider's body";

  // No frame passes before the next cast, so a removal put off until the next step would still
  // report Near.
  nearBox->GetComponent<rt::BoxCollider>()->SetEnabled(false);
  ASSERT_TRUE(rt::Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider->gameObject().name, "Far") << "a disabled collider is out of the world at once";
}

TEST_F(QueryTest, OverlapSphereListsTouchingCollidersInCreationOrder) {
  rt::Physics::SetGravity({0, 0, 0});
  // Made first but farther away than A (2.5 m against 1.5 m), so the expected order C, A cannot
  // come from sorting by distance.
  scene.StaticBox("C", {3, 0, 0}, {1, 1, 1});
  rt::GameObject* a = scene.Ball("A", {0, 0, 2}, 0.5f, 1);
  rt::GameObject* zone = scene.StaticBox("Zone", {0, 0, 0}, {1, 1, 1});
  zone->GetComponent<rt::BoxCollider>()->SetIsTrigger(true);
  scene.StaticBox("Outside", {0, 5, 0}, {1, 1, 1});
  a->layer = 4;
  engine.Frame(kFrame);

  auto names = [](const std::vector<rt::Collider*>& found) {
    std::vector<std::string> out;
    for (rt::Collider* x : found) out.push_back(x->gameObject().name);
    return out;
  };
  using Names = std::vector<std::string>;
  EXPECT_EQ(names(rt::Physics::OverlapSphere({0, 0, 0}, 3)), (Names{"C", "A"}))
      << "the box's face at 2.5 m and the ball's surface at 1.5 m are inside; triggers skipped";
  EXPECT_EQ(names(rt::Physics::OverlapSphere({0, 0, 0}, 3, rt::kAllLayers, rt::QueryTriggers::Collide)),
            (Names{"C", "A", "Zone"}));
  EXPECT_EQ(names(rt::Physics::OverlapSphere({0, 0, 0}, 3, rt::LayerBit(4))), (Names{"A"})) << "layer mask";
  // The ball's surface is at 2 - 0.5 = 1.5 m, just out of reach, and Zone, though it surrounds the
  // centre, is a trigger and skipped.
  EXPECT_EQ(names(rt::Physics::OverlapSphere({0, 0, 0}, 1.4f)), Names{}) << "nothing solid within 1.4 m";
  // This sphere lies wholly inside C and reaches none of its faces, so being contained has to
  // count as touching.
  EXPECT_TRUE(rt::Physics::CheckSphere({3, 0, 0}, 0.1f));
}

TEST_F(QueryTest, IgnorePairsAndTheLayerMatrixLetBodiesPassThrough) {
  rt::GameObject* ground = scene.Ground();
  ground->layer = 9;
  rt::GameObject* ghost = scene.Ball("Ghost", {-4, 2, 0}, 0.5f, 1);
  rt::GameObject* lander = scene.Ball("Lander", {0, 2, 0}, 0.5f, 1);
  rt::GameObject* ghostLayer = scene.Ball("GhostLayer", {4, 2, 0}, 0.5f, 1);
  ghostLayer->layer = 8;
  rt::Physics::IgnoreCollision(*ghost->GetComponent<rt::Collider>(), *ground->GetComponent<rt::Collider>());
  rt::Physics::IgnoreLayerCollision(8, 9);
  EXPECT_TRUE(rt::Physics::GetIgnoreLayerCollision(9, 8)) << "the matrix is symmetric";
  // 60 frames are 1.2 s, and landing takes a fall of 1.5 m. A ball let through keeps falling past
  // the underside of the 1 m thick ground, hence the limit of -1 below.
  engine.RunFrames(60, kFrame);

  EXPECT_LT(ghost->transform().Position().y, -1) << "an ignored pair passes through";
  EXPECT_LT(ghostLayer->transform().Position().y, -1) << "layers that do not collide pass through";
  EXPECT_NEAR(lander->transform().Position().y, 0.5f, 0.02f) << "everything else lands";

  // Un-ignored at run time, the next one collides again.
  rt::GameObject* second = scene.Ball("Second", {-4, 2, 3}, 0.5f, 1);
  rt::Physics::IgnoreCollision(*second->GetComponent<rt::Collider>(), *ground->GetComponent<rt::Collider>());
  // In these 0.1 s a ball starting from rest falls only about 5 cm under normal gravity, so the
  // pair is restored well before they could touch.
  engine.RunFrames(5, kFrame);
  rt::Physics::IgnoreCollision(*second->GetComponent<rt::Collider>(), *ground->GetComponent<rt::Collider>(), false);
  engine.RunFrames(60, kFrame);
  EXPECT_NEAR(second->transform().Position().y, 0.5f, 0.02f) << "no longer ignored, it lands";
}

TEST_F(QueryTest, IgnoringOneChildOfACompoundLetsOnlyThatChildThrough) {
  rt::GameObject* ground = scene.Ground();
  rt::GameObject* dumbbell = engine.CreateObject("Dumbbell");
  dumbbell->transform().SetPosition({0, 1, 0});
  // The body sits on the parent and the spheres on its children, so both move as one body. The
  // ignored pair names a single collider and must not spread to the other through that body.
  dumbbell->AddComponent<rt::Rigidbody>();
  rt::GameObject* left = engine.CreateObject("Left", &dumbbell->transform());
  left->transform().SetLocalPosition({-1, 0, 0});
  left->AddComponent<rt::SphereCollider>()->SetRadius(0.3f);
  rt::GameObject* right = engine.CreateObject("Right", &dumbbell->transform());
  right->transform().SetLocalPosition({1, 0, 0});
  right->AddComponent<rt::SphereCollider>()->SetRadius(0.3f);
  rt::Physics::IgnoreCollision(*left->GetComponent<rt::Collider>(), *ground->GetComponent<rt::Collider>());
  engine.RunFrames(40, kFrame);

  // Resting on the ground, the sphere's centre would be at 0.3, so below 0 it has sunk by more
  // than its radius. The body tips as this end drops, and the check on the other end leaves 0.1 m
  // for that.
  EXPECT_LT(left->transform().Position().y, 0) << "the ignored child sinks into the ground";
  EXPECT_NEAR(right->transform().Position().y, 0.3f, 0.1f) << "the other child rests on it";
}

TEST_F(QueryTest, TriangleMeshesTerrainAndHullsCollideAndAreHitByRays) {
  // A 20 m square of two triangles at y = 0, wound either way.
  rt::GameObject* floor = engine.CreateObject("Floor");
  const Vec3 corners[] = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
  // The triangles share the edge from corner 0 to corner 2, the line x = z. The ball at (0, 0) and
  // the crate at (5, 5) come down right on that seam.
  const int triangles[] = {0, 2, 1, 0, 3, 2};
  floor->AddComponent<rt::MeshCollider>()->SetMesh(corners, triangles);

  // A terrain 10 m square east of it, rising 1 m per 10 m along +x.
  rt::GameObject* hill = engine.CreateObject("Hill");
  hill->transform().SetPosition({20, 0, 0});
  std::vector<float> heights;
  for (int z = 0; z < 11; ++z) {
    for (int x = 0; x < 11; ++x) heights.push_back(static_cast<float>(x) / 10.0f);
  }
  auto* terrain = hill->AddComponent<rt::TerrainCollider>();
  // 11 samples a side make 10 cells of 1 m, with x running fastest in the list. The grid starts at
  // the object's position, so x = 25 is sample 5, at height 0.5.
  terrain->SetHeights(11, 11, heights, {10, 1, 10});

  rt::GameObject* ball = scene.Ball("Ball", {0, 2, 0}, 0.5f, 1);
  rt::GameObject* crate = engine.CreateObject("Crate");
  crate->transform().SetPosition({5, 2, 5});
  std::vector<Vec3> cube;
  // Bits 0, 1 and 2 of i pick the signs of x, y and z: i = 5 gives (0.5, -0.5, 0.5).
  for (int i = 0; i < 8; ++i) cube.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
  crate->AddComponent<rt::MeshCollider>()->SetPoints(cube);
  crate->AddComponent<rt::Rigidbody>();
  rt::GameObject* rock = scene.Ball("Rock", {25, 3, 5}, 0.3f, 1);
  // Free to move sideways, the rock would roll down the slope towards -x, away from the point
  // whose height is sampled below.
  Body(rock)->SetConstraints(rt::RigidbodyConstraints::kFreezePositionX | rt::RigidbodyConstraints::kFreezePositionZ);
  engine.RunFrames(100, kFrame);

  EXPECT_NEAR(ball->transform().Position().y, 0.5f, 0.02f) << "the ball rests on the triangle mesh";
  EXPECT_NEAR(crate->transform().Position().y, 0.5f, 0.03f) << "the hull of a unit cube rests on it";
  EXPECT_NEAR(rock->transform().Position().y, terrain->SampleHeight({25, 0, 5}) + 0.3f, 0.05f)
      << "the rock rests on the terrain";

  rt::RaycastHit hit;
  ASSERT_TRUE(rt::Physics::Raycast({3, 5, -4}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider->gameObject().name, "Floor");
  EXPECT_NEAR(hit.point.y, 0, 1e-4f);
  EXPECT_GE(hit.triangleIndex, 0) << "a mesh hit names its triangle";
  // Samples stand at whole metres: 21 and 28 fall on them, while 24.5 must be interpolated between
  // 0.4 and 0.5 to 0.45.
  for (float x : {21.0f, 24.5f, 28.0f}) {
    ASSERT_TRUE(rt::Physics::Raycast({x, 5, 3}, {0, -1, 0}, hit)) << x;
    EXPECT_EQ(hit.collider->gameObject().name, "Hill");
    EXPECT_NEAR(hit.point.y, (x - 20) / 10.0f, 1e-3f) << "terrain height at x = " << x;
  }
}

// Rays skimming a rolling terrain, from above it, on it and below it, inside and outside its
// grid: the world's cast, which passes over the ground it can prove it clears, finds exactly
// what a cast against the terrain alone finds.
TEST_F(QueryTest, RaysOverRollingTerrainFindWhatTheTerrainAloneFinds) {
  rt::GameObject* land = engine.CreateObject("Land");
  land->transform().SetPosition({-4, -1, 3});
  std::vector<float> heights;
  for (int z = 0; z < 33; ++z) {
    for (int x = 0; x < 33; ++x)
      heights.push_back(0.5f + 0.3f * std::sin(0.7f * static_cast<float>(x)) * std::cos(0.45f * static_cast<float>(z)) +
                        0.15f * std::sin(0.2f * static_cast<float>(x + 2 * z)));
  }
  auto* terrain = land->AddComponent<rt::TerrainCollider>();
  // The grid covers x from -4 to 28 and z from 3 to 35. Rays starting at x = -8 or 33, or at z =
  // -2 or 40, can therefore meet the ground only by crossing its edge.
  terrain->SetHeights(33, 33, heights, {32, 4, 32});
  engine.Frame(kFrame);

  // The loops cast 5 * 4 * 5 * 8 * 4 = 3200 rays. Counting both outcomes shows that the two casts
  // did not agree merely by always missing or always hitting.
  int hits = 0, misses = 0;
  for (float x : {-8.0f, 0.5f, 13.2f, 27.0f, 33.0f}) {
    for (float z : {-2.0f, 6.3f, 19.7f, 40.0f}) {
      const float ground = terrain->SampleHeight({x, 0, z});
      for (float above : {-0.4f, 0.02f, 0.6f, 1.6f, 4.0f}) {
        for (int yaw = 0; yaw < 8; ++yaw) {
          for (float pitch : {-0.1f, -0.02f, 0.0f, 0.06f}) {
            // Eight steps of 45 degrees go once round; the extra 0.1 rad keeps the rays off the
            // directions of the grid lines and their diagonals.
            const float angle = 0.785398f * static_cast<float>(yaw) + 0.1f;
            const Vec3 from{x, ground + above, z}, way{std::sin(angle), pitch, std::cos(angle)};
            rt::RaycastHit inWorld, alone;
            // The land is the only object this test makes, so nothing else can stop the world's
            // ray and make the two casts differ.
            const bool found = rt::Physics::Raycast(from, way, inWorld, 35);
            const bool expected = terrain->Raycast(from, way, alone, 35);
            ASSERT_EQ(found, expected) << "from " << from.x << ", " << from.y << ", " << from.z << " yaw " << yaw
                                       << " pitch " << pitch;
            (found ? hits : misses)++;
            if (!found) continue;
            // EXPECT_EQ allows no rounding difference, so passing over ground must leave the
            // computed hit unchanged, not just close.
            EXPECT_EQ(inWorld.distance, alone.distance) << "the same first hit, to the bit";
            EXPECT_EQ(inWorld.point, alone.point);
            EXPECT_EQ(inWorld.normal, alone.normal);
            EXPECT_EQ(inWorld.collider.Get(), terrain);
          }
        }
      }
    }
  }
  EXPECT_GT(hits, 100) << "the fixture should meet the ground often";
  EXPECT_GT(misses, 100) << "... and pass above it often";

  // Raised by 2 m, the ground stands in the way of a ray that passed above it before.
  const Vec3 over{10, terrain->SampleHeight({10, 0, 16}) + 1.9f, 16};
  rt::RaycastHit hit;
  ASSERT_FALSE(rt::Physics::Raycast(over, {1, 0, 0}, hit, 12)) << "a level ray 1.9 m above the crest misses it";
  // 0.5 in the samples times the vertical size of 4 gives the 2 m rise, 0.1 m more than the ray's
  // height above its starting point.
  for (float& h : heights) h += 0.5f;
  terrain->SetHeights(33, 33, heights, {32, 4, 32});
  engine.Frame(kFrame);
  // Clearance still judged by the old heights would pass over the raised ground and report a miss
  // here.
  EXPECT_TRUE(rt::Physics::Raycast(over, {1, 0, 0}, hit, 12)) << "after the terrain rose, the same ray meets it";
}

}  // namespace
