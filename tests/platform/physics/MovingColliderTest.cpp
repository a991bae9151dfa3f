// Colliders without a body that game code moves (an animal's hit zone and its sniffing
// range): the physics world keeps them cheap to move, and they must still be hit by rays,
// found by overlaps, push what they walk into and report what enters their triggers, while
// they move and after they stop.

#include "PhysicsScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace physicstest;
using rt::Vec3;
using rt::Distance;

namespace {

constexpr float kGameFrame = 1.0f / 30;  // s: one or two fixed steps of 0.02 s per frame
constexpr float kStride = 0.15f;         // m the walker moves each frame

class MovingColliderTest : public testing::Test {
 protected:
  void SetUp() override { Events().clear(); }

  size_t Count(const std::string& line) const {
    return static_cast<size_t>(std::count(Events().begin(), Events().end(), line));
  }
  // The collider a ray straight down at (x, 0) meets first.
  std::string HitBelow(float x) const {
    rt::RaycastHit hit;
    if (!rt::Physics::Raycast({x, 5, 0}, {0, -1, 0}, hit, 10)) return "nothing";
    return hit.collider ? hit.collider->gameObject().name : "a missing collider";
  }
  bool OverlapFinds(Vec3 at, const rt::Collider* wanted) const {
    const std::vector<rt::Collider*> found = rt::Physics::OverlapSphere(at, 0.1f);
    return std::find(found.begin(), found.end(), wanted) != found.end();
  }

  rt::Engine engine;
  SceneBuilder scene{engine};
};

TEST_F(MovingColliderTest, AWalkingHitZoneIsHitFoundPushesAndSniffsWhileItMovesAndAfterItStops) {
  scene.Ground();
  // The walker carries a solid hit zone and a sniffing trigger, neither with a body.
  rt::GameObject* walker = engine.CreateObject("Walker");
  walker->transform().SetPosition({-6, 0.5f, 0});
  rt::GameObject* zone = engine.CreateObject("HitZone", &walker->transform());
  auto* zoneBox = zone->AddComponent<rt::BoxCollider>();
  zoneBox->SetSize({1, 1, 1});
  rt::GameObject* sniff = engine.CreateObject("Sniff", &walker->transform());
  auto* range = sniff->AddComponent<rt::SphereCollider>();
  range->SetRadius(1.5f);
  range->SetIsTrigger(true);
  scene.Journal(sniff);
  // Beside its path, within the sniffing range but clear of the hit zone; and in its path.
  scene.Journal(scene.Ball("Bystander", {-2, 0.3f, 1.4f}, 0.3f, 1));
  rt::GameObject* blocker = scene.Box("Blocker", {0.5f, 0.25f, 0}, {0.5f, 0.5f, 0.5f}, 5);
  scene.Journal(blocker);
  engine.RunFrames(10, kGameFrame);  // everything at rest where it stands

  for (int frame = 0; frame < 54; ++frame) {
    walker->transform().Translate({kStride, 0, 0}, rt::Space::World);
    engine.Frame(kGameFrame);
    const float x = walker->transform().Position().x;
    ASSERT_EQ(HitBelow(x), "HitZone") << "frame " << frame << ": a ray should meet the hit zone where it now stands";
    if (x < -0.5f) {
      ASSERT_EQ(HitBelow(x - 1.2f), "Ground") << "frame " << frame << ": and no longer where it stood";
    }
    ASSERT_TRUE(OverlapFinds(walker->transform().Position(), zoneBox)) << "frame " << frame;
  }
  EXPECT_EQ(Count("TriggerEnter Sniff<-Bystander"), 1u) << "the walker should sniff the bystander as it passes";
  EXPECT_EQ(Count("TriggerExit Sniff<-Bystander"), 1u) << "and lose it once past";
  EXPECT_EQ(Count("CollisionEnter Bystander<-HitZone"), 0u) << "the bystander stood clear of the hit zone";
  EXPECT_GE(Count("CollisionEnter Blocker<-HitZone"), 1u) << "the blocker in its path should be hit";
  const Vec3 pushed = blocker->transform().Position();
  EXPECT_GT(Distance(pushed, Vec3(0.5f, 0.25f, 0)), 0.5f)
      << "and pushed out of its way, not left standing inside the hit zone (now at " << pushed.x << ", " << pushed.y
      << ", " << pushed.z << ")";

  // Standing still for a while, it is still where the queries look.
  const float x = walker->transform().Position().x;
  engine.RunFrames(60, kGameFrame);
  EXPECT_EQ(HitBelow(x), "HitZone") << "after two seconds at rest";
  EXPECT_TRUE(OverlapFinds(walker->transform().Position(), zoneBox)) << "after two seconds at rest";
  // What moves into it there meets it: a ball rolled at it from the far side bounces off.
  rt::GameObject* rolled = scene.Ball("Rolled", {x + 3, 0.3f, 0}, 0.3f, 1);
  scene.Journal(rolled);
  Body(rolled)->SetVelocity({-6, 0, 0});
  engine.RunFrames(30, kGameFrame);
  EXPECT_EQ(Count("CollisionEnter Rolled<-HitZone"), 1u) << "a ball rolled at the resting hit zone meets it";
  EXPECT_GT(rolled->transform().Position().x, x + 0.5f) << "and stays on its own side";

  // And it takes up walking again: back over the bystander's way.
  Events().clear();
  for (int frame = 0; frame < 40; ++frame) {
    walker->transform().Translate({-kStride, 0, 0}, rt::Space::World);
    engine.Frame(kGameFrame);
  }
  EXPECT_EQ(HitBelow(walker->transform().Position().x), "HitZone") << "after walking back";
  EXPECT_EQ(Count("TriggerEnter Sniff<-Bystander"), 1u) << "walking back past the bystander sniffs it again";
}

TEST_F(MovingColliderTest, AHerdOfOverlappingHitZonesIsFoundWholeByEveryQueryAndStopsAWalker) {
  scene.Ground();
  // Five walkers abreast, 0.6 m apart, each with a 1 m hit zone: each overlaps its neighbours.
  constexpr int kHerdLayer = 8;
  std::vector<rt::GameObject*> herd;
  std::vector<rt::Collider*> zones;
  for (int i = 0; i < 5; ++i) {
    rt::GameObject* walker = engine.CreateObject("Walker");
    walker->transform().SetPosition({-1.2f + 0.6f * static_cast<float>(i), 0.5f, -4});
    rt::GameObject* zone = engine.CreateObject("Zone" + std::to_string(i), &walker->transform());
    zone->layer = kHerdLayer;
    auto* box = zone->AddComponent<rt::BoxCollider>();
    box->SetSize({1, 1, 1});
    herd.push_back(walker);
    zones.push_back(box);
  }
  // A character standing in their way, facing them.
  rt::GameObject* person = engine.CreateObject("Person");
  person->transform().SetPosition({0, 1.01f, 2});
  auto* mover = person->AddComponent<rt::CharacterController>();
  mover->radius = 0.3f;
  engine.RunFrames(5, kGameFrame);

  for (int frame = 0; frame < 45; ++frame) {
    for (rt::GameObject* w : herd) w->transform().Translate({0, 0, kStride}, rt::Space::World);
    mover->Move({0, 0, -kStride});
    engine.Frame(kGameFrame);
    const float z = herd[0]->transform().Position().z;
    ASSERT_EQ(rt::Physics::OverlapSphere({0, 0.5f, z}, 1.2f, 1 << kHerdLayer), zones)
        << "frame " << frame << ": every zone, in order";
    for (size_t i = 0; i < herd.size(); ++i) {
      const Vec3 at = herd[i]->transform().Position();
      rt::RaycastHit hit;
      ASSERT_TRUE(rt::Physics::Raycast(at + Vec3{0.05f, 2, 0}, {0, -1, 0}, hit, 5)) << "frame " << frame;
      ASSERT_TRUE(hit.collider == zones[i] || hit.collider == zones[std::min(i + 1, zones.size() - 1)])
          << "frame " << frame << ": a ray down just right of walker " << i << " meets its zone or the next";
      ASSERT_TRUE(rt::Physics::CheckSphere(at + Vec3{0, 0.6f, 0}, 0.2f)) << "frame " << frame << ": its top";
    }
  }
  const float front = herd[2]->transform().Position().z + 0.5f;
  // Each move pushes the capsule (0.3 m) back out of the zones that walked a stride into it.
  EXPECT_GT(person->transform().Position().z, front + 0.3f - kStride - 0.01f)
      << "the person walking into the herd is pushed back before it, not let through";
}

}  // namespace
