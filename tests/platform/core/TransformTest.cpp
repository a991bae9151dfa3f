// World placement through the hierarchy and re-parenting.

#include "platform/core/Engine.h"

#include <gtest/gtest.h>

namespace {

void ExpectNear(rt::Vec3 got, rt::Vec3 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

TEST(TransformTest, WorldPlacementFollowsTheParentChain) {
  rt::Engine engine;
  rt::GameObject* parent = engine.CreateObject("Parent");
  parent->transform().SetPosition({10, 0, 0});
  parent->transform().SetRotation(rt::Euler(0, 90, 0));
  parent->transform().SetLocalScale({2, 2, 2});
  rt::GameObject* child = engine.CreateObject("Child", &parent->transform());
  child->transform().SetLocalPosition({0, 0, 1});

  ExpectNear(child->transform().Position(), {12, 0, 0}, "one metre ahead of a yawed, doubled parent is 2 m to its right");
  ExpectNear(child->transform().Forward(), {1, 0, 0}, "the child faces where the parent faces");
  ExpectNear(child->transform().LossyScale(), {2, 2, 2}, "scale multiplies down the chain");

  child->transform().SetPosition({10, 0, -4});
  ExpectNear(child->transform().LocalPosition(), {2, 0, 0}, "setting a world position solves for the local one");
  ExpectNear(parent->transform().InverseTransformPoint({10, 0, -4}), {2, 0, 0}, "and InverseTransformPoint agrees");
}

TEST(TransformTest, ReparentingKeepsOrResetsTheWorldPlacement) {
  rt::Engine engine;
  rt::GameObject* a = engine.CreateObject("A");
  a->transform().SetPosition({5, 0, 0});
  rt::GameObject* b = engine.CreateObject("B");
  b->transform().SetPosition({1, 2, 3});

  b->transform().SetParent(&a->transform(), true);
  ExpectNear(b->transform().Position(), {1, 2, 3}, "kept world position");
  ExpectNear(b->transform().LocalPosition(), {-4, 2, 3}, "new local position");
  EXPECT_EQ(engine.ActiveScene().Roots().size(), 1u);

  b->transform().SetParent(nullptr, true);
  ExpectNear(b->transform().Position(), {1, 2, 3}, "detached, still in place");
  EXPECT_EQ(engine.ActiveScene().Roots().back(), b) << "a detached object becomes the last top-level object";

  b->transform().SetParent(&a->transform(), false);
  ExpectNear(b->transform().Position(), {6, 2, 3}, "kept local position moves it with the parent");

  EXPECT_FALSE(a->transform().SetParent(&b->transform())) << "an object cannot go under its own descendant";
}

TEST(TransformTest, MovingUnderAnInactiveParentDeactivatesInHierarchy) {
  rt::Engine engine;
  rt::GameObject* off = engine.CreateObject("Off");
  off->SetActive(false);
  rt::GameObject* b = engine.CreateObject("B");
  b->transform().SetParent(&off->transform());
  EXPECT_TRUE(b->ActiveSelf());
  EXPECT_FALSE(b->ActiveInHierarchy());
}

}  // namespace
