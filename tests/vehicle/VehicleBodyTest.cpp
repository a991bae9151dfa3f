// The vehicle body on its own: what enabling sets up, switching its parts with itself, the
// late-frame notification, and the stabiliser's push against sliding and its damping.

#include "VehicleRig.h"

#include <gtest/gtest.h>

using namespace vehicletest;
using rt::Vec3;

namespace {

TEST(VehicleBodyTest, EnablingSetsUpTheBodyAndSwitchesItsPartsWithIt) {
  VehicleRig rig;
  EXPECT_EQ(rig.bike->vehicleController.Get(), rig.controller) << "the controller on the same object is found";
  EXPECT_FALSE(rig.rootBody->automaticCenterOfMass());
  EXPECT_EQ(rig.rootBody->centerOfMass(), Vec3(0, 0.1f, 0)) << "the marker's local position is the centre of mass";
  EXPECT_EQ(rig.rootBody->maxAngularVelocity(), 50) << "every body of the vehicle may spin at 50 rad/s";
  EXPECT_NEAR(rig.wheels[0].body->maxAngularVelocity(), 10 / 0.3f, 1e-4f)
      << "a wheel, enabled after the body, caps its own spin at its top rolling speed";

  // A speed other than zero is planted here, so the check for rest at the end cannot pass on a
  // value that was zero all along.
  rig.bike->velocityMPS = 5;
  rig.bike->SetEnabled(false);
  EXPECT_FALSE(rig.steering->IsEnabled()) << "disabling the body switches the steering off";
  for (RigWheel& w : rig.wheels) EXPECT_FALSE(w.wheel->IsEnabled()) << w.object->name << " off with the body";
  rig.bike->SetEnabled(true);
  EXPECT_TRUE(rig.steering->IsEnabled());
  for (RigWheel& w : rig.wheels) EXPECT_TRUE(w.wheel->IsEnabled()) << w.object->name << " on with the body";
  EXPECT_EQ(rig.bike->velocityMPS, 0) << "enabling starts from rest";
}

TEST(VehicleBodyTest, OnUpdadeIsRaisedLateInEveryFrame) {
  VehicleRig rig(NoWheels());
  std::vector<std::string> order;
  rig.bike->OnUpdade.Subscribe([&] { order.push_back("first"); });
  rig.bike->OnUpdade.Subscribe([&] { order.push_back("second"); });
  rig.engine.RunFrames(2, kStep);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "first", "second"}))
      << "once per frame, in subscription order";
}

// The bare body (no wheels) as a free, weightless 100 kg body: 10 kg·m² about every axis.
class StabiliserTest : public testing::Test {
 protected:
  // A kinematic body ignores forces, so it is made dynamic here, and its angular drag is removed
  // so that it cannot be mistaken for the stabiliser's damping.
  VehicleRig rig{NoWheels(), [](VehicleRig& r) {
                   r.rootBody->SetIsKinematic(false);
                   r.rootBody->SetAngularDrag(0);
                 }};

  // One fixed step from the given velocity and spin (world).
  void Step(Vec3 velocity, Vec3 spin = {0, 0, 0}) {
    // Both velocities are overwritten before the frame, so no case inherits motion from the one
    // before it.
    rig.rootBody->SetVelocity(velocity);
    rig.rootBody->SetAngularVelocity(spin);
    rig.engine.Frame(kStep);
  }
};

// The threshold looks at the total speed, the push at the sideways part alone. {1, 0, 2} is about
// 2.24 m/s and gets no push, while {-1, 0, 5} is about 5.1 m/s and does, though it slides at only
// 1 m/s. The push removes the sideways speed times 0.02 per step: 2.51 becomes 2.4598. At 90
// degrees of yaw the vehicle's right is world -Z, so -3 becomes -2.94.
TEST_F(StabiliserTest, PushesAgainstSidewaysSlidingAboveWalkingSpeed) {
  struct Case {
    float yawDegrees;  // the vehicle's heading
    Vec3 velocity;     // m/s, world
    Vec3 expected;     // after one 0.02 s step
    const char* why;
  } cases[] = {
      {0, {2.5f, 0, 0}, {2.5f, 0, 0}, "at exactly 2.5 m/s nothing pushes"},
      {0, {2.51f, 0, 0}, {2.51f - 2.51f * kStep, 0, 0}, "just above 2.5 m/s sliding right is pushed left"},
      {0, {1, 0, 2}, {1, 0, 2}, "below 2.5 m/s in total nothing pushes"},
      {0, {3, 0, 5}, {3 - 3 * kStep, 0, 5}, "the push grows with the sideways speed only"},
      {0, {-1, 0, 5}, {-1 + 1 * kStep, 0, 5}, "sliding left is pushed right"},
      {0, {0, 0, 10}, {0, 0, 10}, "straight ahead nothing pushes"},
      {90, {0, 0, -3}, {0, 0, -3 + 3 * kStep}, "the vehicle's own right direction counts"},
  };
  for (const Case& c : cases) {
    rig.rootBody->SetRotation(rt::Euler(0, c.yawDegrees, 0));
    Step(c.velocity);
    const Vec3 v = rig.rootBody->Velocity();
    EXPECT_NEAR(v.x, c.expected.x, 1e-4f) << c.why;
    EXPECT_NEAR(v.y, c.expected.y, 1e-4f) << c.why;
    EXPECT_NEAR(v.z, c.expected.z, 1e-4f) << c.why;
  }
}

// Worked through for 1 rad/s: 100 N·m on 10 kg·m² is 10 rad/s², or 0.2 rad/s in 0.02 s. Yaw
// damping is scaled by one minus the size of the turn, so a turn of 0.5 takes 0.1. A roll of -60
// is damped as if it were -50, which takes 10 and leaves -50.
TEST_F(StabiliserTest, DampsRollingAlwaysAndYawingLessTheHarderTheRiderSteers) {
  // A torque of mass × rate on 10 kg·m² takes a fifth of the rate per 0.02 s step.
  struct Case {
    bool controllerOn;
    float turn;
    Vec3 spin;      // rad/s, world
    Vec3 expected;  // after one step
    const char* why;
  } cases[] = {
      {true, 0, {0, 1, 0}, {0, 0.8f, 0}, "yaw is damped when riding straight"},
      {true, 0.5f, {0, 1, 0}, {0, 0.9f, 0}, "half as much at half lock"},
      {true, -1, {0, 1, 0}, {0, 1, 0}, "not at all at full lock"},
      {true, 1, {0, 0, 1}, {0, 0, 0.8f}, "roll is damped whatever the steering"},
      {true, 0, {0, 0, -60}, {0, 0, -60 + 10}, "roll rates are clamped to 50 rad/s first"},
      {false, 0, {0, 1, 1}, {0, 1, 1}, "with the controller off nothing is damped"},
  };
  for (const Case& c : cases) {
    // The previous case's spin has turned the body a little; resetting it lines world Y and Z up
    // with yaw and roll again.
    rig.rootBody->SetRotation(rt::Identity());
    rig.controller->SetEnabled(c.controllerOn);
    rig.SetTurn(c.turn);
    // With the usual limit of 50 rad/s the physics engine itself would cut the -60 case down,
    // hiding the stabiliser's own clamp.
    rig.rootBody->SetMaxAngularVelocity(100);
    Step({0, 0, 0}, c.spin);
    const Vec3 w = rig.rootBody->AngularVelocity();
    EXPECT_NEAR(w.y, c.expected.y, 1e-3f) << c.why;
    EXPECT_NEAR(w.z, c.expected.z, 1e-3f) << c.why;
  }
  // 4 m/s is above the 2.5 m/s threshold, so with the controller on this step would take about
  // 0.08 m/s.
  rig.controller->SetEnabled(false);
  Step({4, 0, 0});
  EXPECT_NEAR(rig.rootBody->Velocity().x, 4, 1e-6f) << "with the controller off a sliding body is not pushed";
}

}  // namespace
