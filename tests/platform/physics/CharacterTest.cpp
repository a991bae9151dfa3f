// The character mover: standing, sliding along walls, climbing steps and slopes within its
// limits, walking over terrains, and being seen by triggers.

#include "PhysicsScene.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/physics/internal/CharacterMover.h"
#include "platform/physics/internal/WorldImpl.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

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

// A 1.8 m character standing still in `engine`, its feet at `feet` (m), of `radius` and
// `skin` (m).
Walker* StandingCharacter(rt::Engine& engine, Vec3 feet, float radius, float skin) {
  rt::GameObject* o = engine.CreateObject("Player");
  o->transform().SetPosition(feet);
  auto* cc = o->AddComponent<rt::CharacterController>();
  cc->radius = radius;
  cc->height = 1.8f;
  cc->center = {0, 0.9f, 0};
  cc->skinWidth = skin;
  return o->AddComponent<Walker>();
}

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

// A character standing still repeats its last move while nothing around it changes; each
// change here must be noticed. The cases stand side by side, 50 m apart, in one scene.
TEST_F(CharacterTest, AStandingCharacterNoticesTheGroundBeneathItChange) {
  struct Case {
    const char* change;
    void (*apply)(rt::GameObject& ground, rt::GameObject& crate);
    float lowest, highest;  // where its feet may be 30 frames later (m)
  };
  const Case cases[] = {
      {"the ground rises by 0.25 m", [](rt::GameObject& g, rt::GameObject&) {
         g.transform().SetPosition(g.transform().Position() + Vec3{0, 0.25f, 0});
       }, 0.2f, 0.3f},
      {"the ground is switched off", [](rt::GameObject& g, rt::GameObject&) { g.SetActive(false); }, -100, -0.5f},
      {"a crate beside it slides under it", [](rt::GameObject&, rt::GameObject& c) {
         c.transform().SetPosition(c.transform().Position() - Vec3{1.5f, 0, 0});
       }, 0.15f, 0.25f},
  };
  struct Station {
    rt::GameObject* ground;
    rt::GameObject* crate;
    Walker* walker;
  };
  std::vector<Station> stations;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const float x = 50.0f * static_cast<float>(i);
    rt::GameObject* ground = scene.Ground(0, {20, 1, 20}, "Ground" + std::to_string(i));
    ground->transform().SetPosition(ground->transform().Position() + Vec3{x, 0, 0});
    rt::GameObject* crate = scene.StaticBox("Crate" + std::to_string(i), {x + 1.5f, 0.1f, 0}, {2, 0.2f, 2});
    stations.push_back({ground, crate, StandingCharacter(engine, {x, 0.5f, 0}, 0.3f, 0.02f)});
  }
  engine.RunFrames(60, kFrame);
  for (size_t i = 0; i < std::size(cases); ++i) {
    ASSERT_NEAR(stations[i].walker->transform().Position().y, 0, 0.03f)
        << cases[i].change << ": before, it stands on the ground";
    cases[i].apply(*stations[i].ground, *stations[i].crate);
  }
  engine.RunFrames(30, kFrame);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const float y = stations[i].walker->transform().Position().y;
    EXPECT_GE(y, cases[i].lowest) << "after " << cases[i].change << ", its feet follow";
    EXPECT_LE(y, cases[i].highest) << "after " << cases[i].change << ", its feet follow";
  }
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

// A ball on the ground, set on its object's origin or raised by its collider's centre: a
// character walking at it stops against it, one grazing it is turned aside round it, and one
// walking past it just clear of both radii goes by untouched. The cases stand side by side,
// 10 m apart, in one scene.
TEST_F(CharacterTest, ABallStopsOrTurnsACharacterWalkingIntoItAndLetsOnePassingBesideItBy) {
  enum class Outcome { Stopped, TurnedAside, Untouched };
  struct Case {
    const char* what;
    float offset;  // m, the character's path beside the ball's centre
    float raise;   // m, the collider's centre above its object
    Outcome outcome;
  };
  const Case cases[] = {{"into the ball", 0, 0, Outcome::Stopped},
                        {"into a ball raised by its centre", 0, 0.5f, Outcome::Stopped},
                        {"grazing the ball", 0.6f, 0, Outcome::TurnedAside},
                        {"past the ball, 1 cm clear", 0.81f, 0, Outcome::Untouched}};
  scene.Ground(0, {60, 1, 60});
  std::vector<Walker*> walkers;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const float x = -15 + 10 * static_cast<float>(i);
    rt::GameObject* ball = engine.CreateObject("Ball");
    ball->transform().SetPosition({x, 0.5f - cases[i].raise, 3});
    auto* sphere = ball->AddComponent<rt::SphereCollider>();
    sphere->SetRadius(0.5f);
    sphere->SetCenter({0, cases[i].raise, 0});
    walkers.push_back(Character({x + cases[i].offset, 0, 0}, {0, 0, 2}));
  }
  // How near each comes to its ball's centre, across (m).
  std::vector<float> nearest(std::size(cases), 1e9f);
  for (int frame = 0; frame < 200; ++frame) {
    engine.Frame(kFrame);
    for (size_t i = 0; i < std::size(cases); ++i) {
      const Vec3 p = walkers[i]->transform().Position();
      const float dx = p.x - (-15 + 10 * static_cast<float>(i)), dz = p.z - 3;
      nearest[i] = std::min(nearest[i], std::sqrt(dx * dx + dz * dz));
    }
  }
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Vec3 p = walkers[i]->transform().Position();
    const float startX = -15 + 10 * static_cast<float>(i) + cases[i].offset;
    EXPECT_GT(nearest[i], 0.8f - 0.005f) << cases[i].what << ": it never walks into the ball";
    switch (cases[i].outcome) {
      case Outcome::Stopped:
        EXPECT_LT(p.z, 3 - 0.3f) << cases[i].what << ": after 4 s at 2 m/s it stands against the ball";
        break;
      case Outcome::TurnedAside:
        EXPECT_GT(p.z, 3) << cases[i].what << ": after 4 s at 2 m/s it has got round the ball";
        EXPECT_GT(p.x, startX + 0.1f) << cases[i].what << ": pushed aside on its way";
        break;
      case Outcome::Untouched:
        EXPECT_GT(p.z, 7.5f) << cases[i].what << ": after 4 s at 2 m/s it is well past the ball";
        EXPECT_EQ(p.x, startX) << cases[i].what << ": and was not pushed aside";
        break;
    }
  }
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

TEST_F(CharacterTest, WalkingOverATerrainKeepsTheFeetOnItWhateverTheSizeOfItsCells) {
  // Rolling ground whose cells are much smaller than the capsule, about its size and much
  // larger: the character walks a diagonal across many cells, rising and falling with them.
  struct Case {
    int samples;  // along each side of a 40 m terrain
  };
  for (const Case& c : {Case{321}, Case{61}, Case{9}}) {
    rt::Engine local;
    rt::GameObject* ground = local.CreateObject("Ground");
    ground->transform().SetPosition({-20, 0, -20});
    std::vector<float> heights;
    for (int z = 0; z < c.samples; ++z) {
      for (int x = 0; x < c.samples; ++x) {
        const float u = static_cast<float>(x) / static_cast<float>(c.samples - 1) * 40;
        const float v = static_cast<float>(z) / static_cast<float>(c.samples - 1) * 40;
        heights.push_back(0.5f + 0.25f * std::sin(u * 0.5f) * std::cos(v * 0.4f));
      }
    }
    auto* terrain = ground->AddComponent<rt::TerrainCollider>();
    terrain->SetHeights(c.samples, c.samples, heights, {40, 2, 40});
    rt::GameObject* o = local.CreateObject("Player");
    o->layer = 2;  // out of the way of the rays that find the ground under it
    o->transform().SetPosition({-12, 3, -10});
    auto* cc = o->AddComponent<rt::CharacterController>();
    cc->radius = 0.3f;
    cc->height = 1.8f;
    cc->center = {0, 0.9f, 0};
    auto* w = o->AddComponent<Walker>();
    local.RunFrames(60, kFrame);
    ASSERT_TRUE(w->grounded) << c.samples << " samples: the character should have landed, feet at " << o->transform().Position().y << " over " << terrain->SampleHeight(o->transform().Position());
    w->speed = {2, 0, 1.6f};
    // 6 s at 2.6 m/s: some 15 m over the ground. Over the crests of large cells it may leave
    // the ground for a moment; it never sinks into it.
    float lowest = 0, highest = 0;
    for (int frame = 0; frame < 300; ++frame) {
      local.Frame(kFrame);
      const Vec3 feet = o->transform().Position();
      rt::RaycastHit below;
      ASSERT_TRUE(rt::Physics::Raycast(feet + Vec3{0, 3, 0}, {0, -1, 0}, below, 10, 1 << 0))
          << c.samples << " samples: ground under the feet at frame " << frame;
      lowest = std::min(lowest, feet.y - below.point.y);
      highest = std::max(highest, feet.y - below.point.y);
    }
    EXPECT_GT(lowest, -0.03f) << c.samples << " samples: the feet never sink into the ground (m at worst)";
    EXPECT_LT(highest, 0.4f) << c.samples << " samples: nor float far above it (m at worst)";
    EXPECT_GT(o->transform().Position().x, -1) << c.samples << " samples: it walked its way across";
    EXPECT_TRUE(w->grounded) << c.samples << " samples: and stands at the end";
  }
}

TEST_F(CharacterTest, ATerrainsCliffStopsACharacterWalkingIntoItAndPushesOutOnePutIntoIt) {
  // 0.5 m cells, flat at 0 up to x = 0 and 2 m high from x = 0.5 on: a face far steeper than
  // the slope limit, touched by the capsule's side rather than under its feet.
  rt::GameObject* ground = engine.CreateObject("Ground");
  ground->transform().SetPosition({-10, 0, -10});
  std::vector<float> heights;
  for (int z = 0; z < 41; ++z) {
    for (int x = 0; x < 41; ++x) heights.push_back(x <= 20 ? 0.0f : 1.0f);
  }
  ground->AddComponent<rt::TerrainCollider>()->SetHeights(41, 41, heights, {20, 2, 20});
  Walker* w = Character({-3, 0.5f, 0.2f}, {1.5f, 0, 0});
  engine.RunFrames(200, kFrame);
  const Vec3 p = w->transform().Position();
  EXPECT_LT(p.x, -0.15f) << "after 4 s the character stands at the foot of the cliff, its side (0.3 m from its axis) on the face";
  EXPECT_GT(p.x, -0.6f) << "having walked up to it";
  EXPECT_LT(p.y, 0.1f) << "and still on the low ground";

  // Put down with its side 0.1 m into the face, standing still, it is pushed back out of it.
  Walker* placed = Character({-0.05f, 0.02f, 3}, {0, 0, 0});
  engine.RunFrames(10, kFrame);
  const Vec3 q = placed->transform().Position();
  EXPECT_LT(q.x, -0.14f) << "a character placed overlapping the cliff stands clear of its face";
  EXPECT_GT(q.x, -0.3f) << "pushed no farther than out of it";
  EXPECT_LT(q.y, 0.1f) << "on the low ground";
}

TEST_F(CharacterTest, ACharacterLandingOnATerrainRestsOnItsFaceRidgeOrPeakASkinAbove) {
  // 1 m cells around the origin. The capsule's lower ball (0.3 m) comes down on a triangle's
  // face, on an edge (a roof's ridge under its axis) or on a corner (a pyramid's tip); each
  // way it must stop the skin (0.02 m) above its first touch, neither sinking nor hovering.
  const float slope = std::tan(20 * rt::kDeg2Rad);
  struct Case {
    const char* ground;
    float (*height)(float x, float z, float slope);  // m, world
    Vec3 feet;                                      // where it lands (m)
    float restsAt;                                  // feet height expected (m)
  };
  const float r = 0.3f, skin = 0.02f;
  const Case cases[] = {
      {"a 20 degree face", [](float x, float, float k) { return 1 + k * x; }, {0.2f, 0, 0.3f},
       1 + slope * 0.2f + r / std::cos(20 * rt::kDeg2Rad) - r + skin},
      {"a roof's ridge", [](float x, float, float) { return 1.5f - 0.5f * std::abs(x); }, {0, 0, 0.3f}, 1.5f + skin},
      {"a pyramid's tip", [](float x, float z, float) { return 1.5f - 0.5f * std::max(std::abs(x), std::abs(z)); },
       {0, 0, 0}, 1.5f + skin},
  };
  for (const Case& c : cases) {
    rt::Engine local;
    rt::GameObject* ground = local.CreateObject("Ground");
    ground->transform().SetPosition({-10, 0, -10});
    std::vector<float> heights;
    for (int z = 0; z < 21; ++z) {
      for (int x = 0; x < 21; ++x) heights.push_back(c.height(static_cast<float>(x - 10), static_cast<float>(z - 10), slope));
    }
    ground->AddComponent<rt::TerrainCollider>()->SetHeights(21, 21, heights, {20, 1, 20});
    Walker* w = StandingCharacter(local, c.feet + Vec3{0, c.restsAt + 1, 0}, r, skin);
    rt::GameObject* o = &w->gameObject();
    local.RunFrames(90, kFrame);
    EXPECT_TRUE(w->grounded) << c.ground << ": after falling 1 m it stands";
    EXPECT_NEAR(o->transform().Position().y, c.restsAt, 0.002f) << c.ground << ": feet height (m)";
  }
}

TEST_F(CharacterTest, ACharacterLandingOnABoxRestsOnItsTopOrOnItsRoundedEdge) {
  // A 2 m block whose top is at 1 m; its edges are rounded by the box's 0.04 m margin. Over
  // the middle the ball rests on the top; with its axis 0.1 m past the edge it rests on the
  // rounded edge, lower by how far the ball reaches round it.
  const float r = 0.3f, skin = 0.02f, margin = 0.04f;
  struct Case {
    const char* where;
    float x;        // axis (m)
    float restsAt;  // feet height expected (m)
  };
  const float past = 0.1f + margin, grown = r + margin;
  const Case cases[] = {{"over the middle", 0, 1 + skin},
                        {"0.1 m past the edge", 1.1f, 1 - margin + std::sqrt(grown * grown - past * past) - r + skin}};
  for (const Case& c : cases) {
    rt::Engine local;
    SceneBuilder s{local};
    s.StaticBox("Block", {0, 0.5f, 0}, {2, 1, 2});
    Walker* w = StandingCharacter(local, {c.x, c.restsAt + 1, 0.3f}, r, skin);
    rt::GameObject* o = &w->gameObject();
    local.RunFrames(90, kFrame);
    EXPECT_TRUE(w->grounded) << c.where << ": after falling 1 m it stands";
    EXPECT_NEAR(o->transform().Position().y, c.restsAt, 0.002f) << c.where << ": feet height (m)";
    EXPECT_NEAR(o->transform().Position().x, c.x, 0.002f) << c.where << ": where it landed";
  }
}

TEST_F(CharacterTest, TriggersSeeTheCharacter) {
  Events().clear();
  scene.Ground();
  rt::GameObject* zone = scene.StaticBox("Zone", {3, 1, 0}, {1, 2, 4});
  zone->GetComponent<rt::BoxCollider>()->SetIsTrigger(true);
  scene.Journal(zone);
  Walker* w = Character({0, 0, 0}, {2, 0, 0});
  engine.RunFrames(150, kFrame);
  EXPECT_GT(w->transform().Position().x, 5) << "a trigger does not block";
  EXPECT_EQ(Events(), (std::vector<std::string>{"TriggerEnter Zone<-Player", "TriggerExit Zone<-Player"}));
}

}  // namespace

// The cells a move keeps of a terrain stand for the terrain's own search: for a box its queries
// ask about, they hold the triangles the terrain would hand over, corner for corner, in its
// order, after the same test of their heights against the box's. Rough ground, two sizes of
// cell, boxes anywhere inside what the move gathered and boxes whose sides lie on the grid
// lines and half-way between, where the terrain's rounding of a box to cells turns.
// A collider's place in the physics world, which only the world's own code reads otherwise.
struct ProxyOf : rt::Collider {
  static rt::phys::ColliderProxy* Of(const rt::Collider& c) { return (c.*(&ProxyOf::Proxy))(); }
};

TEST(TerrainCellsTest, AMovesCellsHoldWhatTheTerrainWouldHandOver) {
  struct Triangle {
    btVector3 corners[3];
    int part, index;
    bool operator==(const Triangle& o) const {
      return part == o.part && index == o.index && corners[0] == o.corners[0] && corners[1] == o.corners[1] &&
             corners[2] == o.corners[2];
    }
  };
  struct Record final : btTriangleCallback {
    std::vector<Triangle> seen;
    void processTriangle(btVector3* t, int part, int index) override { seen.push_back({{t[0], t[1], t[2]}, part, index}); }
  };
  struct Case {
    int samples;
    float size;  // m, along x and z
  };
  for (const Case& c : {Case{33, 32}, Case{129, 200}}) {
    rt::Engine engine;
    rt::GameObject* ground = engine.CreateObject("Ground");
    ground->transform().SetPosition({-c.size / 2 + 0.37f, -3, -c.size / 2 - 1.1f});
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0, 1);
    std::vector<float> heights;
    for (int i = 0; i < c.samples * c.samples; ++i) heights.push_back(unit(random));
    auto* terrain = ground->AddComponent<rt::TerrainCollider>();
    terrain->SetHeights(c.samples, c.samples, heights, {c.size, 6, c.size});
    rt::GameObject* o = engine.CreateObject("Player");
    auto* cc = o->AddComponent<rt::CharacterController>();
    cc->radius = 0.3f;
    cc->height = 1.8f;
    engine.RunFrames(1, kFrame);
    rt::phys::WorldImpl& world = engine.Get<rt::PhysicsWorld>().Impl();
    ASSERT_TRUE(ProxyOf::Of(*cc) && ProxyOf::Of(*terrain) && ProxyOf::Of(*terrain)->object) << "both are in the world";
    const btCollisionObject& object = *ProxyOf::Of(*terrain)->object;
    const auto& field = static_cast<const btHeightfieldTerrainShape&>(*object.getCollisionShape());
    const btTransform toTerrain = object.getWorldTransform().inverse();
    const float cell = c.size / static_cast<float>(c.samples - 1);

    int held = 0, boxes = 0;
    for (int move = 0; move < 300; ++move) {
      const float range = c.size / 2 - 2;
      const rt::Vec3 at{(unit(random) * 2 - 1) * range, 0, (unit(random) * 2 - 1) * range};
      const float reach = 0.05f + 2 * unit(random);
      world.GatherNearby(*ProxyOf::Of(*cc), at, reach);
      for (int query = 0; query < 6; ++query, ++boxes) {
        // A box inside the gathered one, in the terrain's frame.
        const btVector3 centre = toTerrain * btVector3(at.x + (unit(random) - 0.5f) * reach, unit(random) * 2 - 1,
                                                       at.z + (unit(random) - 0.5f) * reach);
        const btVector3 half(0.3f + unit(random) * reach * 0.5f, 0.2f + unit(random), 0.3f + unit(random) * reach * 0.5f);
        btVector3 lo = centre - half, hi = centre + half;
        // Half of them with sides on a grid line or half-way between.
        if (query % 2 == 1) {
          const auto snap = [&](float v) { return std::round(v / cell * 2) * cell / 2; };
          lo.setX(snap(lo.x()));
          hi.setZ(snap(hi.z()));
          if (query == 3) {
            lo.setZ(snap(lo.z()));
            hi.setX(snap(hi.x()));
          }
        }
        Record bullet;
        field.processAllTriangles(&bullet, lo, hi);
        rt::phys::WorldImpl::HeldCells cells;
        if (!world.HeldTerrainCells(object, field, lo, hi, cells)) continue;
        ++held;
        std::vector<Triangle> kept;
        const btHeightfieldTerrainShape::Range up(lo.y(), hi.y());
        for (int j = 0; j < cells.rows; ++j) {
          for (int x = 0; x < cells.columns; ++x) {
            const rt::phys::TerrainTriangle* t = rt::phys::WorldImpl::HeldCell(cells, x, j);
            for (int k = 0; k < 2; ++k) {
              if (btHeightfieldTerrainShape::Range(t[k].upLo, t[k].upHi).overlaps(up))
                kept.push_back({{t[k].corners[0], t[k].corners[1], t[k].corners[2]}, t[k].part, t[k].index});
            }
          }
        }
        ASSERT_EQ(kept.size(), bullet.seen.size())
            << c.samples << " samples, move " << move << ", box " << query << ": as many triangles as the terrain's";
        for (size_t i = 0; i < kept.size(); ++i)
          ASSERT_TRUE(kept[i] == bullet.seen[i]) << c.samples << " samples, move " << move << ", box " << query
                                                 << ": triangle " << i << " is the terrain's, corner for corner";
      }
      world.ForgetNearby();
    }
    EXPECT_GT(held, boxes * 9 / 10) << c.samples << " samples: nearly every box inside the gathered one is held";
  }
}

TEST(TerrainCellsTest, AFallOntoAMovesCellsFindsWhatAFallOntoTheWholeTerrainFinds) {
  // The same falls, inside a move (onto the cells it keeps, with their corners already in the
  // world) and outside one (onto the triangles the terrain hands over), must come out the
  // same to the last bit: on a terrain only moved, one whose centre is on a zero along x (its
  // corners on that grid line carried to a zero), and one turned.
  struct Case {
    const char* terrain;
    Vec3 position;   // m
    float turn;      // degrees about y
  };
  const Case cases[] = {{"moved", {-15.63f, -3, -17.1f}, 0}, {"centred on x = 0", {-16, 0.5f, -16}, 0},
                        {"turned", {-16, -3, -16}, 30}};
  for (const Case& c : cases) {
    rt::Engine engine;
    rt::GameObject* ground = engine.CreateObject("Ground");
    ground->transform().SetPosition(c.position);
    ground->transform().SetEulerAngles({0, c.turn, 0});
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(0, 1);
    std::vector<float> heights;
    for (int i = 0; i < 33 * 33; ++i) heights.push_back(unit(random) * 1.5f);
    auto* terrain = ground->AddComponent<rt::TerrainCollider>();
    terrain->SetHeights(33, 33, heights, {32, 3, 32});
    rt::GameObject* o = engine.CreateObject("Player");
    o->transform().SetPosition({0, 20, 0});
    auto* cc = o->AddComponent<rt::CharacterController>();
    cc->radius = 0.3f;
    cc->height = 1.8f;
    engine.RunFrames(1, kFrame);
    rt::phys::WorldImpl& world = engine.Get<rt::PhysicsWorld>().Impl();
    rt::phys::ColliderProxy* self = ProxyOf::Of(*cc);
    ASSERT_TRUE(self) << c.terrain << ": the character is in the world";
    int hits = 0;
    for (int fall = 0; fall < 400; ++fall) {
      // Half of them straight over a grid line.
      const float x = fall % 2 ? std::round(unit(random) * 20 - 10) : unit(random) * 20 - 10;
      const Vec3 from{x, c.position.y + 1.2f + unit(random) * 2, unit(random) * 20 - 10};
      const Vec3 to = from - Vec3{0, 0.02f + unit(random) * 4, 0};
      world.GatherNearby(*self, from, 3);
      const rt::phys::WorldImpl::SweepHit kept = world.SweepCharacter(*self, from, to);
      world.ForgetNearby();
      const rt::phys::WorldImpl::SweepHit whole = world.SweepCharacter(*self, from, to);
      ASSERT_EQ(kept.hit, whole.hit) << c.terrain << ", fall " << fall << ": a touch either way";
      if (!kept.hit) continue;
      ++hits;
      EXPECT_TRUE(kept.fraction == whole.fraction && kept.normal == whole.normal && kept.point == whole.point)
          << c.terrain << ", fall " << fall << ": the same touch, bit for bit";
    }
    EXPECT_GT(hits, 80) << c.terrain << ": many falls land";
  }
}

TEST(StartApartTest, WhatAMoveShowsApartItsPushOutLeavesWhereItIsAndItsSweepsFindNothing) {
  // Bumps and hollows of half-metre cells, so that a capsule stands over faces of several
  // tilts, some of whose planes pass through it; a bank, balls, a resting character and a
  // ledge among them. Capsules put down from a centimetre into the ground to a few centimetres
  // over it, some into or just clear of those: wherever the start is shown apart, the
  // push-out must leave the capsule exactly there, and where shown so for rising too, the
  // sweep up by a step must meet nothing. From a step up, a way across shown clear must be
  // swept without a hit.
  rt::Engine engine;
  SceneBuilder scene{engine};
  rt::GameObject* ground = engine.CreateObject("Ground");
  ground->transform().SetPosition({-10, 0, -10});
  std::vector<float> heights;
  for (int z = 0; z < 41; ++z) {
    for (int x = 0; x < 41; ++x) {
      const float bump = 0.12f * std::sin(1.3f * static_cast<float>(x)) * std::cos(0.9f * static_cast<float>(z));
      // A bank of ground 0.8 m higher from x = 4.5 to 5.5 m, too tall to step onto.
      heights.push_back(0.5f + bump + (x >= 29 && x <= 31 ? 0.8f : 0.0f));
    }
  }
  auto* terrain = ground->AddComponent<rt::TerrainCollider>();
  terrain->SetHeights(41, 41, heights, {20, 2, 20});
  const auto groundAt = [&](float x, float z) { return terrain->SampleHeight({x, 0, z}); };
  for (int i = 0; i < 5; ++i) {
    const float x = -6 + 3 * static_cast<float>(i);
    rt::GameObject* ball = engine.CreateObject("Ball");
    ball->transform().SetPosition({x, groundAt(x, 0) + 1, 0});
    ball->AddComponent<rt::SphereCollider>()->SetRadius(0.25f);
  }
  rt::GameObject* resting = engine.CreateObject("Resting");
  resting->transform().SetPosition({0, groundAt(0, 4) + 0.05f, 4});
  auto* other = resting->AddComponent<rt::CharacterController>();
  other->radius = 0.3f;
  other->height = 1.8f;
  other->center = {0, 0.9f, 0};
  scene.StaticBox("Ledge", {0, groundAt(0, -4) + 2.05f, -4}, {3, 0.2f, 3});
  rt::GameObject* o = engine.CreateObject("Mover");
  auto* cc = o->AddComponent<rt::CharacterController>();
  cc->radius = 0.3f;
  cc->height = 1.8f;
  engine.RunFrames(1, kFrame);
  rt::phys::WorldImpl& world = engine.Get<rt::PhysicsWorld>().Impl();
  rt::phys::ColliderProxy& capsule = *ProxyOf::Of(*cc);

  std::mt19937 random(11);
  std::uniform_real_distribution<float> unit(0, 1);
  constexpr float kStep = 0.3f;  // m
  int shown[3] = {0, 0, 0};
  int across[2] = {0, 0};
  // Round the balls, the resting character, the ledge and the bank, and anywhere on the ground.
  const Vec3 around[] = {{-6, 0, 0}, {-3, 0, 0}, {0, 0, 0}, {3, 0, 0}, {6, 0, 0}, {0, 0, 4}, {0, 0, -4}, {4.3f, 0, -7}};
  for (int i = 0; i < 600; ++i) {
    const bool anywhere = i % 2 == 1;
    const Vec3 near = anywhere ? Vec3{0, 0, 0} : around[i / 2 % std::size(around)];
    const float spread = anywhere ? 9 : 1.2f;  // m
    const float x = near.x + (unit(random) * 2 - 1) * spread, z = near.z + (unit(random) * 2 - 1) * spread;
    const Vec3 centre{x, groundAt(x, z) - 0.01f + 0.12f * unit(random) + 0.9f, z};
    world.GatherNearby(capsule, centre, 1);  // m, past every way below
    // Two starts in three look at the way across from the top of their step as a move does.
    const float heading = unit(random) * 6.2832f, length = 0.05f + 0.3f * unit(random);  // rad, m
    const Vec3 along{std::sin(heading) * length, 0, std::cos(heading) * length};
    rt::phys::WayAcross first;
    first.from = centre + Vec3{0, kStep, 0};
    first.to = first.from + along;
    const rt::phys::Apart apart = rt::phys::StartApart(world, capsule, centre, kStep, i % 3 != 0 ? &first : nullptr);
    ++shown[static_cast<int>(apart)];
    if (apart != rt::phys::Apart::kUnknown) {
      const Vec3 out = world.RecoverCharacter(capsule, centre);
      EXPECT_TRUE(out == centre) << "start " << i << " at " << x << ", " << z << " shown apart is pushed out by "
                                 << rt::Magnitude(out - centre) << " m";
    }
    if (apart == rt::phys::Apart::kRising) {
      EXPECT_FALSE(world.SweepCharacter(capsule, centre, centre + Vec3{0, kStep, 0}).hit)
          << "start " << i << " at " << x << ", " << z << " shown apart for rising meets something on its way up";
    }
    if (first.clear) {
      ++across[1];
      EXPECT_FALSE(world.SweepCharacter(capsule, first.from, first.to).hit)
          << "start " << i << " at " << x << ", " << z << ": the way across from its step, shown clear, meets something";
    }
    const Vec3 from = centre + Vec3{0, kStep * unit(random), 0};
    const bool clear = rt::phys::AcrossApart(world, capsule, from, from + along);
    ++across[clear];
    if (clear) {
      EXPECT_FALSE(world.SweepCharacter(capsule, from, from + along).hit)
          << "start " << i << " at " << x << ", " << z << ": a way across shown clear meets something";
    }
    world.ForgetNearby();
  }
  EXPECT_GT(shown[0], 0) << "some starts overlap something or cannot be shown apart";
  EXPECT_GT(shown[1], 0) << "some are shown apart only standing (under the ledge)";
  EXPECT_GT(shown[2], 0) << "and some for rising too";
  EXPECT_GT(across[0], 0) << "some ways across cannot be shown clear";
  EXPECT_GT(across[1], 0) << "and some can";
}
