// A jointed assembly moved by its root: a cart (a box body with four sprung arms, each with a
// motor-driven ball wheel, all hung under the cart in the hierarchy) driving on the ground
// while game code turns the cart's root object towards a target every fixed step, the way a
// computer-driven vehicle is steered. The wheels must stay on their joints and spin about
// their axles throughout.

#include "PhysicsScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace physicstest;
using rt::Vec3;

namespace {

// Turns its object a share of the way towards a target each fixed step; the target jumps to a
// new bearing every 3 s, so the turns come hard and often.
class TurnTowards : public rt::Behaviour {
  RT_COMPONENT(TurnTowards, rt::Behaviour)
 public:
  bool on = true;
  void FixedUpdate() override {
    elapsed += rt::Time::FixedDeltaTime();
    if (!on) return;
    const float bearing = rt::kPi * 0.6f * std::floor(elapsed / 3);  // rad
    const Vec3 dir{std::sin(bearing), 0, std::cos(bearing)};
    transform().SetRotation(
        rt::Slerp(transform().Rotation(), rt::LookRotation(dir, rt::vec::kUp), rt::Time::FixedDeltaTime() * 3));
  }

 private:
  float elapsed = 0;  // s
};
RT_REGISTER(TurnTowards) {}

struct Cart {
  rt::GameObject* root = nullptr;
  std::vector<rt::HingeJoint*> hinges;
  std::vector<rt::GameObject*> arms, wheels;
};

// 150 kg cart, 8 kg arms on springs, 15 kg wheels of 0.3 m driven at 1500 deg/s.
Cart BuildCart(rt::Engine& engine) {
  Cart c;
  c.root = engine.CreateObject("Cart");
  c.root->transform().SetPosition({0, 0.75f, 0});
  c.root->AddComponent<rt::BoxCollider>()->SetSize({1, 0.3f, 1.6f});
  auto* cartBody = c.root->AddComponent<rt::Rigidbody>();
  cartBody->SetMass(150);
  for (int i = 0; i < 4; ++i) {
    const float side = i % 2 ? 1.0f : -1.0f, end = i < 2 ? 1.0f : -1.0f;
    rt::GameObject* arm = engine.CreateObject("Arm" + std::to_string(i), &c.root->transform());
    arm->transform().SetLocalPosition({0.5f * side, 0, 0.7f * end});
    auto* armBody = arm->AddComponent<rt::Rigidbody>();
    armBody->SetMass(8);
    armBody->SetInertiaTensor({4, 4, 4});
    auto* armHinge = arm->AddComponent<rt::HingeJoint>();
    armHinge->SetConnectedBody(cartBody);
    armHinge->solverIterations = 30;
    armHinge->SetUseSpring(true);
    armHinge->SetSpring(rt::JointSpring{3000, 200, 0});

    rt::GameObject* wheel = engine.CreateObject("Wheel" + std::to_string(i), &arm->transform());
    wheel->transform().SetLocalPosition({0.2f * side, -0.35f, 0});
    auto* ball = wheel->AddComponent<rt::SphereCollider>();
    ball->SetRadius(0.3f);
    ball->SetFriction(1);
    auto* wheelBody = wheel->AddComponent<rt::Rigidbody>();
    wheelBody->SetMass(15);
    wheelBody->SetMaxAngularVelocity(50);
    auto* axle = wheel->AddComponent<rt::HingeJoint>();
    axle->SetConnectedBody(armBody);
    axle->solverIterations = 30;
    axle->SetUseMotor(true);
    axle->SetMotor(rt::JointMotor{1500, 300, false});
    c.hinges.insert(c.hinges.end(), {armHinge, axle});
    c.arms.push_back(arm);
    c.wheels.push_back(wheel);
  }
  return c;
}

// How far a hinge's two ends of its pivot lie apart (m).
float PivotGap(const rt::HingeJoint& h) {
  const Vec3 own = h.transform().TransformPoint(h.anchor());
  const Vec3 connected = h.connectedBody()->transform().TransformPoint(h.connectedAnchor());
  return rt::Distance(own, connected);
}

float Heading(const rt::GameObject& o) {  // degrees about world up
  const Vec3 f = o.transform().Forward();
  return std::atan2(f.x, f.z) * rt::kRad2Deg;
}

TEST(AssemblyTest, ACartTurnedByItsRootEveryStepKeepsItsWheelsOnTheirJoints) {
  rt::Engine engine;
  SceneBuilder scene{engine};
  scene.Ground(0, {400, 1, 400})->GetComponent<rt::BoxCollider>()->SetFriction(1);
  Cart cart = BuildCart(engine);
  cart.root->AddComponent<TurnTowards>();
  engine.RunFrames(25, kFrame);
  std::vector<float> armToWheel;
  for (size_t i = 0; i < 4; ++i)
    armToWheel.push_back(rt::Distance(cart.arms[i]->transform().Position(), cart.wheels[i]->transform().Position()));

  float worstGap = 0, worstStretch = 0, worstWobble = 0, turned = 0, last = Heading(*cart.root);
  for (int frame = 0; frame < 750; ++frame) {
    engine.Frame(kFrame);
    const float now = Heading(*cart.root);
    turned += std::fabs(rt::DeltaAngle(last, now));
    last = now;
    for (const rt::HingeJoint* h : cart.hinges) worstGap = std::max(worstGap, PivotGap(*h));
    for (size_t i = 0; i < 4; ++i) {
      const rt::Transform& arm = cart.arms[i]->transform();
      const float d = rt::Distance(arm.Position(), cart.wheels[i]->transform().Position());
      worstStretch = std::max(worstStretch, std::fabs(d - armToWheel[i]));
      // The wheel's spin relative to its arm, off the axle.
      const Vec3 spin = Body(cart.wheels[i])->AngularVelocity() - Body(cart.arms[i])->AngularVelocity();
      worstWobble = std::max(worstWobble, rt::Magnitude(spin - arm.Right() * rt::Dot(spin, arm.Right())));
    }
  }
  EXPECT_GT(turned, 360) << "over 15 s of hard turns the cart should turn round more than once (degrees)";
  EXPECT_GT(rt::Magnitude(Body(cart.root)->Velocity()), 3) << "and still drive on its wheels (m/s)";
  EXPECT_LT(worstGap * 100, 0.1f) << "every hinge's two ends of its pivot stay together (cm)";
  EXPECT_LT(worstStretch * 100, 0.1f) << "each wheel stays as far from its arm as at rest (cm)";
  EXPECT_LT(worstWobble, 0.5f) << "each wheel spins about its axle, not across it (rad/s)";
}

}  // namespace
