// The same scene run twice gives bit-identical placements every frame, and the same
// callbacks in the same order.

#include "PhysicsScene.h"

#include <gtest/gtest.h>

using namespace physicstest;
using rt::Vec3;

namespace {

// A busy scene: a pile of boxes and balls, a motor-driven cart, a trigger, a kinematic
// sweeper and an explosion part-way through.
class Busy : public rt::Behaviour {
  RT_COMPONENT(Busy, rt::Behaviour)
 public:
  void FixedUpdate() override {
    ++steps;
    // The target comes from the step count alone, with no clock or random input, so both runs
    // sweep the same path: x is -5.95 at step 1 and -3 at step 60.
    if (rt::Rigidbody* s = sweeper.Get()) s->MovePosition({-6 + 0.05f * static_cast<float>(steps), 0.5f, -3});
    if (steps == 60) {
      for (rt::Collider* c : rt::Physics::OverlapSphere({0, 1, 0}, 4)) {
        // Static colliders such as the ground have no body and are skipped. A body is pushed once
        // per collider found, in the order the query returns them.
        if (rt::Rigidbody* b = c->attachedRigidbody())
          b->AddExplosionForce(30, {0, 0, 0}, 4, 1, rt::ForceMode::Impulse);
      }
    }
  }
  int steps = 0;
  rt::Ref<rt::Rigidbody> sweeper;
};
RT_REGISTER(Busy) {}

std::vector<uint64_t> RunBusyScene(std::vector<std::string>& events) {
  // The event list outlives a run, so without this the second run's list would begin with the
  // first run's events.
  Events().clear();
  rt::Engine engine;
  SceneBuilder scene{engine};
  scene.Ground();
  for (int i = 0; i < 12; ++i) {
    // Three columns, four layers: i = 5 gives x = 1, y = 1.6, a ball at (1.05, 1.6, 0.1).
    const float x = static_cast<float>(i % 3) - 1, y = 0.5f + static_cast<float>(i / 3) * 1.1f;
    rt::GameObject* o = i % 2 ? scene.Ball("Ball" + std::to_string(i), {x * 1.05f, y, 0.1f * x}, 0.5f, 1)
                              : scene.Box("Box" + std::to_string(i), {x * 1.05f, y, 0}, {1, 1, 1}, 2);
    scene.Journal(o);
  }
  // Spans z 2.5 to 5.5, so the cart, whose near end is at z = 5, already overlaps it at the start.
  rt::GameObject* zone = scene.StaticBox("Zone", {0, 1, 4}, {3, 2, 3});
  zone->GetComponent<rt::BoxCollider>()->SetIsTrigger(true);
  scene.Journal(zone);

  rt::GameObject* cart = scene.Box("Cart", {0, 0.6f, 6}, {1.2f, 0.3f, 2}, 20);
  for (int w = 0; w < 4; ++w) {
    // w = 0 sits at x -0.8, z 6.8; w = 3 at x 0.8, z 5.2.
    const float side = w % 2 ? 0.8f : -0.8f, end = w < 2 ? 0.8f : -0.8f;
    rt::GameObject* wheel = scene.Ball("Wheel" + std::to_string(w), {side, 0.35f, 6 + end}, 0.35f, 2);
    auto* hinge = wheel->AddComponent<rt::HingeJoint>();
    hinge->SetConnectedBody(Body(cart));
    hinge->SetAxis({1, 0, 0});
    hinge->SetUseMotor(true);
    hinge->SetMotor(rt::JointMotor{-300, 20, false});  // rolls the cart towards -z
  }
  rt::GameObject* sweeper = scene.Box("Sweeper", {-6, 0.5f, -3}, {0.5f, 1, 0.5f}, 1);
  Body(sweeper)->SetIsKinematic(true);
  auto* busy = engine.CreateObject("Director")->AddComponent<Busy>();
  busy->sweeper = Body(sweeper);

  std::vector<uint64_t> hashes;
  for (int frame = 0; frame < 200; ++frame) {
    engine.Frame(kFrame);
    // One hash per frame, so entry i describes the state after frame i + 1.
    hashes.push_back(HashPlacements(engine));
  }
  events = Events();
  return hashes;
}

TEST(DeterminismTest, TheSameSceneRunTwiceGivesBitIdenticalPlacementsEveryFrame) {
  std::vector<std::string> firstEvents, secondEvents;
  const std::vector<uint64_t> first = RunBusyScene(firstEvents);
  const std::vector<uint64_t> second = RunBusyScene(secondEvents);
  ASSERT_EQ(first.size(), second.size());
  // Stops at the first differing frame, since later ones would differ as a consequence.
  for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], second[i]) << "placements differ after frame " << i + 1;
  EXPECT_EQ(firstEvents, secondEvents) << "the same callbacks in the same order";
  // Two empty lists would also compare equal.
  EXPECT_GT(firstEvents.size(), 20u) << "the scene is busy enough to mean something";
  EXPECT_NE(first.front(), first.back()) << "and things moved";
}

}  // namespace
