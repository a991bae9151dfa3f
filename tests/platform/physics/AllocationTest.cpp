// A steady frame allocates and rebuilds nothing: a counting allocator (for C++ and Bullet
// alike) watches a warmed-up scene of resting bodies, a tumbling compound, a motor, a
// trigger, a walking character and queries.

#include "PhysicsScene.h"

#include <LinearMath/btAlignedAllocator.h>
#include <gtest/gtest.h>

#include "support/CountingAllocator.h"

#include <new>

namespace {
// Bullet's own allocations go through operator new, so the shared counter sees them too.
void* CountedBulletAlloc(size_t size) { return ::operator new(size); }
void CountedBulletFree(void* p) { ::operator delete(p); }
}  // namespace

using namespace physicstest;

namespace {

// Walks a character and asks the world questions every frame, as game code does.
class Prober : public rt::Behaviour {
  RT_COMPONENT(Prober, rt::Behaviour)
 public:
  std::vector<rt::Collider*> found;
  int hits = 0;
  void Update() override {
    GetComponent<rt::CharacterController>()->SimpleMove({0, 0, 1});
    rt::RaycastHit hit;
    hits += rt::Physics::Raycast(transform().Position() + rt::Vec3{0, 1, 0}, {0, -1, 0}, hit) ? 1 : 0;
    rt::Physics::OverlapSphereNonAlloc(transform().Position(), 2, found);
  }
};
RT_REGISTER(Prober) {}

TEST(PhysicsAllocationTest, ASteadyFrameAllocatesAndRebuildsNothing) {
  btAlignedAllocSetCustom(&CountedBulletAlloc, &CountedBulletFree);
  rt::Engine engine;
  SceneBuilder scene{engine};
  scene.Ground();
  for (int i = 0; i < 10; ++i)
    scene.Box("Box" + std::to_string(i), {static_cast<float>(i) * 1.5f - 7, 0.5f, 0}, {1, 1, 1}, 1);
  rt::GameObject* zone = scene.StaticBox("Zone", {0, 0.5f, 0}, {20, 2, 2});
  zone->GetComponent<rt::BoxCollider>()->SetIsTrigger(true);
  scene.Journal(zone);
  rt::GameObject* wheel = scene.Ball("Wheel", {0, 5, 5}, 0.4f, 5);
  auto* hinge = wheel->AddComponent<rt::HingeJoint>();
  hinge->SetUseMotor(true);
  hinge->SetMotor(rt::JointMotor{90, 20, false});
  // A compound whose turned child sits off-centre: its placement in the body must read the
  // same every step, or the body would be rebuilt as it moves.
  rt::GameObject* cart = scene.Box("Cart", {4, 3, 5}, {2, 0.5f, 1}, 3);
  cart->transform().SetRotation(rt::Euler(10, 20, 30));
  rt::GameObject* mast = engine.CreateObject("Mast", &cart->transform());
  mast->transform().SetLocalPosition({0.3f, 1, 0.2f});
  mast->transform().SetLocalRotation(rt::Euler(5, 5, 5));
  mast->AddComponent<rt::BoxCollider>()->SetSize({0.2f, 1.5f, 0.2f});
  rt::GameObject* walker = engine.CreateObject("Walker");
  walker->transform().SetPosition({0, 0, -8});
  walker->AddComponent<rt::CharacterController>()->center = {0, 1, 0};
  auto* prober = walker->AddComponent<Prober>();
  prober->found.reserve(32);
  engine.RunFrames(100, kFrame);  // warm up: shapes, pairs, manifolds, buffers

  const rt::PhysicsStats before = engine.Get<rt::PhysicsWorld>().Stats();
  const rt::Vec3 cartStart = cart->transform().Position();
  long allocated = 0;
  {
    testsupport::AllocationCounter counter;
    engine.RunFrames(50, kFrame);
    allocated = counter.Count();
  }
  EXPECT_EQ(engine.Get<rt::PhysicsWorld>().Stats().bodyRebuilds, before.bodyRebuilds)
      << "nothing changed, nothing rebuilt";
  EXPECT_NE(cart->transform().Position(), cartStart) << "while the cart tumbled";
  EXPECT_EQ(allocated, 0) << "50 steady frames with a character walking, a ray cast and an overlap each";
  EXPECT_EQ(prober->hits, 150) << "the ray found the ground every frame";
  btAlignedAllocSetCustom(nullptr, nullptr);
}

}  // namespace
