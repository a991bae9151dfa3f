// Rigid bodies in scenes run with a fixed frame time: gravity, forces in every mode,
// explosions, kinematic bodies, bodies added at run time and teleports by game code.

#include "PhysicsScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace physicstest;
using rt::Vec3;

namespace {

class RigidbodyTest : public testing::Test {
 protected:
  rt::Engine engine;
  SceneBuilder scene{engine};

  // A ground on layer 9, which layer 8 does not meet, and a ball on layer 0 left to settle on it.
  rt::GameObject* BallOnLayeredGround() {
    scene.Ground()->layer = 9;
    rt::Physics::IgnoreLayerCollision(8, 9);
    rt::GameObject* ball = scene.Ball("Ball", {0, 0.5f, 0}, 0.5f, 1);
    engine.RunFrames(20, kFrame);
    return ball;
  }
};

TEST_F(RigidbodyTest, ABodyFallingFromRestForOneSecondDropsAboutFourPointNineMetres) {
  rt::GameObject* ball = scene.Ball("Ball", {0, 100, 0}, 0.5f, 2);
  engine.RunFrames(50, kFrame);
  const float dropped = 100 - ball->transform().Position().y;
  // Free fall gives g t^2 / 2 = 4.905 m; stepping velocity before position (semi-implicit
  // Euler, 50 steps of 0.02 s) adds g t dt / 2 = 0.098 m. 0.15 m covers both.
  EXPECT_NEAR(dropped, 4.905f, 0.15f) << "after 1 s of free fall";
  EXPECT_NEAR(Body(ball)->Velocity().y, -9.81f, 0.01f) << "speed after 1 s";
  EXPECT_EQ(ball->transform().Position().x, 0) << "nothing pushes it sideways";

  Body(ball)->SetUseGravity(false);
  const float y = ball->transform().Position().y;
  engine.RunFrames(10, kFrame);
  EXPECT_NEAR(ball->transform().Position().y - y, -9.81f * 0.2f, 0.01f) << "without gravity it keeps its speed";
}

TEST_F(RigidbodyTest, ForceModesChangeVelocityByTheirOwnRules) {
  rt::Physics::SetGravity({0, 0, 0});
  struct Case {
    rt::ForceMode mode;
    float expectedSpeed;  // m/s after one step, for 10 units on a 2 kg body
  };
  const Case cases[] = {
      {rt::ForceMode::Force, 10.0f / 2 * kFrame},     // N over one step
      {rt::ForceMode::Acceleration, 10.0f * kFrame},  // m/s² over one step
      {rt::ForceMode::Impulse, 10.0f / 2},            // N·s at once
      {rt::ForceMode::VelocityChange, 10.0f},         // m/s at once
  };
  for (const Case& c : cases) {
    rt::GameObject* box = scene.Box("Box", {0, 0, 0}, {1, 1, 1}, 2);
    engine.Frame(kFrame);
    Body(box)->AddForce({10, 0, 0}, c.mode);
    engine.Frame(kFrame);
    EXPECT_NEAR(Body(box)->Velocity().x, c.expectedSpeed, 1e-4f) << "force mode " << static_cast<int>(c.mode);
    engine.Destroy(box);
    engine.Frame(kFrame);
  }

  // Relative forces and torques follow the body's own axes.
  rt::GameObject* turned = scene.Box("Turned", {0, 0, 0}, {1, 1, 1}, 2);
  Body(turned)->SetAngularDrag(0);
  turned->transform().SetRotation(rt::Euler(0, 90, 0));  // its forward (+z) is world +x
  engine.Frame(kFrame);
  Body(turned)->AddRelativeForce({0, 0, 4}, rt::ForceMode::VelocityChange);
  Body(turned)->AddRelativeTorque({0, 0, 1}, rt::ForceMode::VelocityChange);
  engine.Frame(kFrame);
  EXPECT_NEAR(Body(turned)->Velocity().x, 4, 1e-4f) << "forward push of a body turned to +x";
  EXPECT_NEAR(Body(turned)->AngularVelocity().x, 1, 1e-4f) << "spin about its forward axis (rad/s)";

  // A push off the centre both moves and turns.
  rt::GameObject* lever = scene.Box("Lever", {10, 0, 0}, {2, 0.2f, 0.2f}, 1);
  engine.Frame(kFrame);
  Body(lever)->AddForceAtPosition({0, 0, 1}, {11, 0, 0}, rt::ForceMode::Impulse);
  EXPECT_NEAR(Body(lever)->Velocity().z, 1, 1e-4f);
  EXPECT_LT(Body(lever)->AngularVelocity().y, -1) << "pushing +z at +x turns it about -y";
}

TEST_F(RigidbodyTest, AGivenInertiaTensorReplacesTheOneOfTheShape) {
  // A 1 kg ball of 0.5 m radius has 0.1 kg·m² about every axis; one 0.02 s step of 1 N·m
  // spins it at 0.2 rad/s. Given 2, 4 and 8 kg·m² about x, y and z, the same torque spins it
  // twenty, forty and eighty times slower.
  rt::Physics::SetGravity({0, 0, 0});
  rt::GameObject* ball = scene.Ball("Ball", {0, 0, 0}, 0.5f, 1);
  Body(ball)->SetAngularDrag(0);
  auto spinFromOneStep = [&](Vec3 torque) {
    Body(ball)->SetAngularVelocity({0, 0, 0});
    Body(ball)->AddTorque(torque);
    engine.Frame(kFrame);
    return Body(ball)->AngularVelocity();
  };
  engine.Frame(kFrame);
  EXPECT_NEAR(spinFromOneStep({1, 0, 0}).x, 0.2f, 1e-3f) << "the ball's own inertia";
  Body(ball)->SetInertiaTensor({2, 4, 8});  // written at run time: applied before the next step
  struct Case {
    Vec3 torque;  // N·m, world
    Vec3 spin;    // rad/s after one step
  } cases[] = {{{1, 0, 0}, {0.01f, 0, 0}}, {{0, 1, 0}, {0, 0.005f, 0}}, {{0, 0, 1}, {0, 0, 0.0025f}}};
  for (const Case& c : cases) {
    const Vec3 spin = spinFromOneStep(c.torque);
    EXPECT_NEAR(rt::Distance(spin, c.spin), 0, 1e-4f)
        << "1 N·m about " << c.torque.x << "," << c.torque.y << "," << c.torque.z << " spins it at " << spin.x << ","
        << spin.y << "," << spin.z;
  }
  Body(ball)->SetInertiaTensor({0, 0, 0});
  engine.Frame(kFrame);
  EXPECT_NEAR(spinFromOneStep({1, 0, 0}).x, 0.2f, 1e-3f) << "back to the shape's own once cleared";
}

TEST_F(RigidbodyTest, ExplosionPushesBodiesInsideItsRadiusAndLeavesTheOthersAlone) {
  rt::Physics::SetGravity({0, 0, 0});
  rt::GameObject* near = scene.Ball("Near", {3, 0, 0}, 0.5f, 1);
  rt::GameObject* far = scene.Ball("Far", {0, 0, 8}, 0.5f, 1);
  // Its centre is outside the radius but its near face is inside: it is touched.
  rt::GameObject* wide = scene.Box("Wide", {-6, 0, 0}, {4, 1, 1}, 1);
  engine.Frame(kFrame);

  for (rt::GameObject* o : {near, far, wide}) Body(o)->AddExplosionForce(10, {0, 0, 0}, 5, 0, rt::ForceMode::Impulse);
  engine.RunFrames(5, kFrame);

  // Nearest point of the ball at 2.5 m: 10 N·s * (1 - 2.5 / 5) on 1 kg, straight away.
  EXPECT_NEAR(Body(near)->Velocity().x, 5, 0.01f) << "the ball 2.5 m away is pushed away from the blast";
  EXPECT_NEAR(Body(near)->Velocity().y, 0, 1e-4f) << "no upward modifier, no lift";
  EXPECT_EQ(Body(far)->Velocity(), Vec3(0, 0, 0)) << "the ball 7.5 m away is outside the radius";
  EXPECT_EQ(far->transform().Position(), Vec3(0, 0, 8));
  EXPECT_NEAR(Body(wide)->Velocity().x, -10 * (1 - 4.0f / 5), 0.01f) << "the box's face 4 m away is inside";

  // An upward modifier lowers the apparent centre, so the push lifts.
  rt::GameObject* lifted = scene.Ball("Lifted", {0, 0, -3}, 0.5f, 1);
  engine.Frame(kFrame);
  Body(lifted)->AddExplosionForce(10, {0, 0, 0}, 5, 2, rt::ForceMode::Impulse);
  EXPECT_GT(Body(lifted)->Velocity().y, 1) << "the upward modifier lifts what it pushes";
  EXPECT_LT(Body(lifted)->Velocity().z, -1);
}

TEST_F(RigidbodyTest, AKinematicBodyFollowsItsCommandsAndIsNotMovedByContacts) {
  scene.Ground();
  rt::GameObject* pusher = scene.Box("Pusher", {-3, 0.5f, 0}, {3, 1, 1}, 1);
  Body(pusher)->SetIsKinematic(true);
  rt::GameObject* ball = scene.Ball("Ball", {0.5f, 0.5f, 0}, 0.5f, 1);
  // A heavy box dropped onto the pusher must not push it down.
  rt::GameObject* weight = scene.Box("Weight", {-3, 3, 0}, {0.8f, 0.8f, 0.8f}, 50);
  engine.RunFrames(5, kFrame);

  for (int frame = 1; frame <= 100; ++frame) {
    Body(pusher)->MovePosition({-3 + 0.04f * static_cast<float>(frame), 0.5f, 0});  // 2 m/s along +x
    engine.Frame(kFrame);
    const Vec3 p = pusher->transform().Position();
    ASSERT_NEAR(p.x, -3 + 0.04f * static_cast<float>(frame), 1e-5f)
        << "frame " << frame << ": the pusher is where it was sent";
    ASSERT_EQ(p.y, 0.5f) << "frame " << frame << ": the weight on top does not press it down";
    ASSERT_EQ(p.z, 0.0f);
    ASSERT_EQ(pusher->transform().Rotation(), rt::Identity()) << "frame " << frame << ": nothing turns it";
  }
  EXPECT_GT(ball->transform().Position().x, 2.5f + 0.5f)
      << "after 2 s at 2 m/s the ball was pushed ahead of the front face";
  EXPECT_GT(weight->transform().Position().y, 1.0f) << "the weight rides on the pusher";
  EXPECT_GT(weight->transform().Position().x, -0.5f) << "carried along by friction";

  // A kinematic body moved through its Transform pushes too.
  pusher->transform().SetPosition({-3, 0.5f, 0});
  engine.Frame(kFrame);
  EXPECT_EQ(pusher->transform().Position(), Vec3(-3, 0.5f, 0));
}

TEST_F(RigidbodyTest, SwitchingKinematicKeepsTheBodyWhereItIsAndTakesAVelocityGivenAtTheSwitch) {
  // A limb carried by a moving parent, the way a rider's body parts ride on the bike, then
  // let go: once with nothing more, once thrown in the same frame.
  struct Case {
    const char* what;
    Vec3 thrownMPS;  // given right after the switch; zero: none
  } cases[] = {{"let go", {0, 0, 0}}, {"let go and thrown", {3, 0, 0}}};
  for (const Case& c : cases) {
    rt::Engine local;
    SceneBuilder s{local};
    rt::GameObject* carrier = local.CreateObject("Carrier");
    rt::GameObject* limb = s.Box("Limb", {0, 0, 0}, {0.2f, 0.2f, 0.2f}, 1);
    limb->transform().SetParent(&carrier->transform(), false);
    limb->transform().SetLocalPosition({0, 1, 0});
    limb->transform().SetLocalRotation(rt::Euler(0, 30, 0));
    Body(limb)->SetIsKinematic(true);
    for (int frame = 1; frame <= 20; ++frame) {
      carrier->transform().SetPosition({0.1f * static_cast<float>(frame), 5, 0});  // 5 m/s along +x
      local.Frame(kFrame);
    }
    const Vec3 carried = limb->transform().Position();
    ASSERT_NEAR(carried.x, 2, 1e-4f) << c.what << ": carried along with its parent";

    Body(limb)->SetIsKinematic(false);
    if (c.thrownMPS != rt::vec::kZero) Body(limb)->SetVelocity(c.thrownMPS);
    EXPECT_EQ(Body(limb)->Velocity(), c.thrownMPS)
        << c.what << ": at the switch it moves only as it was told, not as it was carried";
    EXPECT_EQ(Body(limb)->Position(), carried) << c.what << ": it has not moved";
    local.Frame(kFrame);
    EXPECT_NEAR(limb->transform().Position().x, carried.x + c.thrownMPS.x * kFrame, 1e-4f)
        << c.what << ": the first free step starts where it was carried to";
    EXPECT_NEAR(rt::Angle(limb->transform().Rotation(), rt::Euler(0, 30, 0)), 0, 0.01f) << c.what << ": unturned";
    EXPECT_LT(limb->transform().Position().y, 5 + 1) << c.what << ": and it falls";

    Body(limb)->SetIsKinematic(true);
    const Vec3 caught = limb->transform().Position();
    local.RunFrames(5, kFrame);
    EXPECT_EQ(limb->transform().Position(), caught) << c.what << ": made kinematic again, it stays where it was";
  }
}

TEST_F(RigidbodyTest, ACarriedKinematicBodyWithoutCollidersIsInPlaceTheMomentSomethingCouldMeetIt) {
  // A bare limb (its collider off) carried at 5 m/s, the way a riding ragdoll's bones are,
  // then reached in each way something can reach it.
  enum class Reach { Read, ColliderOn, Joined, Moved };
  struct Case {
    const char* what;
    Reach reach;
  } cases[] = {{"read", Reach::Read},
               {"its collider switched on", Reach::ColliderOn},
               {"joined to a dynamic bar", Reach::Joined},
               {"moved to a point", Reach::Moved}};
  for (const Case& c : cases) {
    rt::Engine local;
    SceneBuilder s{local};
    rt::GameObject* carrier = local.CreateObject("Carrier");
    carrier->transform().SetPosition({0, 5, 0});
    rt::GameObject* limb = s.Box("Limb", {0, 0, 0}, {0.2f, 0.2f, 0.2f}, 1);
    limb->transform().SetParent(&carrier->transform(), false);
    limb->transform().SetLocalPosition({0, 1, 0});
    limb->transform().SetLocalRotation(rt::Euler(0, 30, 0));
    limb->GetComponent<rt::BoxCollider>()->SetEnabled(false);
    Body(limb)->SetIsKinematic(true);
    rt::GameObject* bar = s.Box("Bar", {0.55f, 6, 0}, {1, 0.1f, 0.1f}, 2);
    Body(bar)->SetUseGravity(false);
    int frame = 0;
    auto carry = [&](int frames) {
      for (int i = 0; i < frames; ++i) {
        carrier->transform().SetPosition({0.1f * static_cast<float>(++frame), 5, 0});
        local.Frame(kFrame);
      }
    };
    carry(20);
    const Vec3 carried = limb->transform().Position();
    ASSERT_NEAR(carried.x, 2, 1e-4f) << c.what << ": carried along with its parent";

    switch (c.reach) {
      case Reach::Read:
        EXPECT_EQ(Body(limb)->Position(), carried) << c.what << ": it is where it was carried to";
        EXPECT_NEAR(rt::Angle(Body(limb)->Rotation(), rt::Euler(0, 30, 0)), 0, 0.01f)
            << c.what << ": turned as carried";
        break;
      case Reach::ColliderOn: {
        limb->GetComponent<rt::BoxCollider>()->SetEnabled(true);
        rt::RaycastHit hit;
        ASSERT_TRUE(rt::Physics::Raycast(carried + Vec3{0, 2, 0}, Vec3{0, -1, 0}, hit, 5))
            << c.what << ": a ray finds it";
        EXPECT_EQ(hit.collider->gameObject().name, "Limb") << c.what;
        EXPECT_NEAR(hit.point.y, carried.y + 0.1f, 1e-3f) << c.what << ": on its top face where it was carried to";
        break;
      }
      case Reach::Joined: {
        Body(bar)->SetPosition(carried + Vec3{0.55f, 0, 0});
        auto* joint = bar->AddComponent<rt::ConeTwistJoint>();
        joint->SetConnectedBody(Body(limb));
        joint->SetAnchor({-0.5f, 0, 0});
        carry(20);
        const Vec3 pivot = bar->transform().TransformPoint(joint->anchor());
        // Taken in at rest, the limb pulls from the second step on: the bar trails its pivot by
        // about one step's travel (0.1 m).
        EXPECT_LT(rt::Distance(pivot, limb->transform().TransformPoint(joint->connectedAnchor())), 0.15f)
            << c.what << ": the bar is pulled along on its pivot";
        EXPECT_GT(bar->transform().Position().x, carried.x + 1.5f) << c.what << ": 2 m further on";
        break;
      }
      case Reach::Moved:
        Body(limb)->MovePosition({3, 7, 0});
        local.Frame(kFrame);
        EXPECT_EQ(limb->transform().Position(), Vec3(3, 7, 0)) << c.what << ": it went there";
        break;
    }
  }
}

TEST_F(RigidbodyTest, ABodyAddedAtRunTimeTakesOverTheCollidersOfItsObjectAndChildren) {
  scene.Ground();
  rt::GameObject* cart = engine.CreateObject("Cart");
  cart->transform().SetPosition({0, 2, 0});
  cart->AddComponent<rt::BoxCollider>()->SetSize({2, 0.5f, 1});
  rt::GameObject* mast = engine.CreateObject("Mast", &cart->transform());
  mast->transform().SetLocalPosition({0, 1, 0});
  auto* mastBox = mast->AddComponent<rt::BoxCollider>();
  mastBox->SetSize({0.2f, 1.5f, 0.2f});
  engine.RunFrames(10, kFrame);
  EXPECT_EQ(cart->transform().Position().y, 2) << "without a body the colliders are static";
  EXPECT_EQ(mastBox->attachedRigidbody(), nullptr);

  auto* body = cart->AddComponent<rt::Rigidbody>();
  body->SetMass(5);
  EXPECT_EQ(mastBox->attachedRigidbody(), body) << "the child's collider joins the new body";
  EXPECT_EQ(cart->GetComponent<rt::BoxCollider>()->attachedRigidbody(), body);
  engine.RunFrames(100, kFrame);
  EXPECT_NEAR(cart->transform().Position().y, 0.25f, 0.02f) << "the cart fell and rests on its base";
  EXPECT_NEAR(mast->transform().Position().y, 1.25f, 0.02f) << "the mast came along";
  EXPECT_NEAR(body->centerOfMass().y, 1 * (0.2f * 1.5f * 0.2f) / (2 * 0.5f * 1 + 0.2f * 1.5f * 0.2f), 1e-4f)
      << "the automatic centre of mass is the volume-weighted centroid";

  // Disabled, the body leaves the world and its colliders are static again.
  body->SetEnabled(false);
  EXPECT_EQ(mastBox->attachedRigidbody(), nullptr);
  cart->transform().SetPosition({0, 5, 0});
  engine.RunFrames(10, kFrame);
  EXPECT_EQ(cart->transform().Position().y, 5) << "a disabled body does not fall";
  body->SetEnabled(true);
  engine.RunFrames(20, kFrame);
  EXPECT_LT(cart->transform().Position().y, 4.5f) << "enabled again, it falls (0.8 m in 0.4 s)";
}

TEST_F(RigidbodyTest, GameCodeMovingTheTransformTeleportsTheBodyAndKeepsItsVelocity) {
  rt::Physics::SetGravity({0, 0, 0});
  rt::GameObject* ball = scene.Ball("Ball", {0, 0, 0}, 0.5f, 1);
  engine.Frame(kFrame);
  Body(ball)->SetVelocity({1, 0, 0});
  engine.RunFrames(10, kFrame);
  EXPECT_NEAR(ball->transform().Position().x, 0.2f, 1e-5f);

  ball->transform().SetPosition({10, 0, 0});
  engine.RunFrames(10, kFrame);
  EXPECT_NEAR(ball->transform().Position().x, 10.2f, 1e-4f) << "moved by its Transform, it carries on from there";
  EXPECT_NEAR(Body(ball)->Velocity().x, 1, 1e-6f);

  Body(ball)->SetPosition({-5, 1, 0});
  EXPECT_EQ(ball->transform().Position(), Vec3(-5, 1, 0)) << "SetPosition moves the Transform at once";
  EXPECT_NEAR(Body(ball)->Position().x, -5, 1e-6f);
}

// The root carries a collider on a child object while game code moves it every frame; the
// child's shape follows a scale written anywhere above it and a move of the child itself.
TEST_F(RigidbodyTest, ACarriedChildColliderTakesUpScalesAndItsOwnMovesWhileItsRootIsMoved) {
  rt::Physics::SetGravity({0, 0, 0});
  rt::GameObject* root = engine.CreateObject("Root");
  rt::GameObject* holder = engine.CreateObject("Holder", &root->transform());
  rt::GameObject* arm = engine.CreateObject("Arm", &holder->transform());
  arm->transform().SetLocalPosition({2, 0, 0});
  auto* box = arm->AddComponent<rt::BoxCollider>();
  box->SetSize({1, 1, 1});
  root->AddComponent<rt::Rigidbody>()->SetMass(1);
  float x = 0;
  const auto frame = [&](auto change) {
    x += 10;
    root->transform().SetPosition({x, 0, 0});
    change();
    engine.Frame(kFrame);
  };
  // Whether a ray straight down at `dx`, `dz` from the root meets the arm's box (within 0.01 m of `top`).
  const auto meets = [&](float dx, float dz, float top) {
    rt::RaycastHit hit;
    const Vec3 from = root->transform().Position() + Vec3(dx, 5, dz);
    return rt::Physics::Raycast(from, {0, -1, 0}, hit, 10) && hit.collider.Get() == box &&
           std::abs(hit.point.y - top) < 0.01f;
  };
  frame([] {});
  frame([] {});
  EXPECT_TRUE(meets(2.4f, 0, 0.5f)) << "carried along, the box stays on its place on the root";
  EXPECT_FALSE(meets(2.6f, 0, 0.5f));

  frame([&] { holder->transform().SetLocalScale({2, 2, 2}); });
  EXPECT_TRUE(meets(4.9f, 0, 1)) << "a scale between the collider and its body doubles the box and its offset";
  EXPECT_FALSE(meets(2.4f, 0, 1));

  frame([&] { root->transform().SetLocalScale({0.5f, 0.5f, 0.5f}); });
  EXPECT_TRUE(meets(2.4f, 0, 0.5f)) << "a scale of the body itself counts too";

  frame([&] { arm->transform().SetLocalPosition({2, 0, 3}); });
  EXPECT_TRUE(meets(2, 3, 0.5f)) << "the arm moved on the root";
  EXPECT_FALSE(meets(2, 0, 0.5f));
}

TEST_F(RigidbodyTest, DragFrozenAxesAndTheSpinLimitShapeTheMotion) {
  rt::Physics::SetGravity({0, 0, 0});
  rt::GameObject* dragged = scene.Ball("Dragged", {0, 0, 0}, 0.5f, 1);
  Body(dragged)->SetDrag(2);
  rt::GameObject* frozen = scene.Ball("Frozen", {5, 0, 0}, 0.5f, 1);
  Body(frozen)->SetConstraints(rt::RigidbodyConstraints::kFreezePositionY | rt::RigidbodyConstraints::kFreezeRotation);
  rt::GameObject* spun = scene.Ball("Spun", {10, 0, 0}, 0.5f, 1);
  Body(spun)->SetAngularDrag(0);
  engine.Frame(kFrame);

  Body(dragged)->SetVelocity({10, 0, 0});
  Body(frozen)->AddForce({1, 1, 0}, rt::ForceMode::VelocityChange);
  Body(frozen)->AddTorque({0, 5, 0}, rt::ForceMode::VelocityChange);
  Body(spun)->SetAngularVelocity({0, 50, 0});
  engine.RunFrames(50, kFrame);

  EXPECT_NEAR(Body(dragged)->Velocity().x, 10 * std::pow(1 / (1 + 2 * kFrame), 50.0f), 1e-3f)
      << "drag 2/s takes v / (1 + 2 dt) each step";
  EXPECT_NEAR(Body(frozen)->Velocity().x, 1, 1e-5f);
  EXPECT_EQ(Body(frozen)->Velocity().y, 0) << "a frozen axis does not move";
  EXPECT_EQ(frozen->transform().Position().y, 0);
  EXPECT_EQ(Body(frozen)->AngularVelocity(), Vec3(0, 0, 0)) << "frozen rotation does not spin";
  EXPECT_NEAR(rt::Magnitude(Body(spun)->AngularVelocity()), 7, 1e-3f) << "spin is clamped to 7 rad/s by default";
}

TEST_F(RigidbodyTest, FrictionAndBouncinessAreAveragedBetweenTheTwoColliders) {
  struct Case {
    float bounciness;              // of the ball; the ground has 1
    float minRebound, maxRebound;  // highest point after the first bounce (m)
  };
  // Dropped from 2 m: the pair bounces with the average of the two (0.5 or 1).
  for (const Case& c : {Case{0, 0.3f, 0.7f}, Case{1, 1.7f, 2.2f}}) {
    rt::Engine local;
    SceneBuilder s{local};
    auto* box = s.Ground()->GetComponent<rt::BoxCollider>();
    box->SetBounciness(1);
    rt::GameObject* ball = s.Ball("Ball", {0, 2.5f, 0}, 0.5f, 1);
    ball->GetComponent<rt::Collider>()->SetBounciness(c.bounciness);
    float highest = 0;
    bool falling = true;
    for (int frame = 0; frame < 150; ++frame) {
      local.Frame(kFrame);
      const float y = ball->transform().Position().y - 0.5f;
      if (falling && Body(ball)->Velocity().y > 0) falling = false;
      if (!falling) highest = std::max(highest, y);
    }
    EXPECT_GT(highest, c.minRebound) << "ball bounciness " << c.bounciness;
    EXPECT_LT(highest, c.maxRebound) << "ball bounciness " << c.bounciness;
  }

  // Sliding at 5 m/s: friction 1 (with the ground's 1) stops it far sooner than 0 (average 0.5).
  scene.Ground()->GetComponent<rt::BoxCollider>()->SetFriction(1);
  float slid[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    // Flat, so that even friction 1 cannot tip it onto its leading edge.
    rt::GameObject* crate =
        scene.Box("Crate" + std::to_string(i), {0, 0.2f, static_cast<float>(i) * 3}, {1, 0.4f, 1}, 1);
    crate->GetComponent<rt::Collider>()->SetFriction(i == 0 ? 1.0f : 0.0f);
    engine.RunFrames(5, kFrame);
    Body(crate)->SetVelocity({5, 0, 0});
    engine.RunFrames(100, kFrame);
    slid[i] = crate->transform().Position().x;
  }
  // v^2 / (2 mu g): 1.27 m at mu 1, 2.55 m at mu 0.5.
  EXPECT_NEAR(slid[0], 1.27f, 0.25f) << "friction 1 against 1";
  EXPECT_NEAR(slid[1], 2.55f, 0.4f) << "friction 0 against 1 averages to 0.5";
}

TEST_F(RigidbodyTest, ALayerChangedAtRunTimeChangesWhatTheBodyMeets) {
  rt::GameObject* ball = BallOnLayeredGround();
  EXPECT_NEAR(ball->transform().Position().y, 0.5f, 0.01f) << "on layer 0 it rests on the ground";
  const rt::Bounds b = ball->GetComponent<rt::Collider>()->bounds();
  EXPECT_NEAR(b.center.y, 0.5f, 0.01f);
  EXPECT_NEAR(b.extents.x, 0.5f, 1e-4f) << "the bounds hug the sphere";
  ball->layer = 8;
  engine.RunFrames(30, kFrame);
  EXPECT_LT(ball->transform().Position().y, -0.5f) << "moved to layer 8 it falls through";
}

TEST_F(RigidbodyTest, ALayerTakenUpByARebuildAndWrittenBackBeforeTheStepIsSeen) {
  rt::GameObject* ball = BallOnLayeredGround();
  // Switching the kind twice rebuilds the body at once, with the layer as it is then.
  ball->layer = 8;
  Body(ball)->SetIsKinematic(true);
  Body(ball)->Velocity();
  Body(ball)->SetIsKinematic(false);
  Body(ball)->Velocity();
  ball->layer = 0;
  engine.RunFrames(30, kFrame);
  EXPECT_NEAR(ball->transform().Position().y, 0.5f, 0.01f) << "back on layer 0 before the step, it still rests";
}

}  // namespace
