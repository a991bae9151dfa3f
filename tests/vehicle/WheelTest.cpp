// Wheels: power and traction from the configuration, the motor hand-over rules, braking
// switches, the steering joint, the late-frame placement and spin, and the subscription.

#include "VehicleRig.h"
#include "vehicle/AngularAbsorber.h"

#include <gtest/gtest.h>

using namespace vehicletest;
using rt::Vec3;

namespace {

// One driven wheel of 1 hp with a top speed of 10 m/s on a 0.3 m rolling radius.
class WheelTest : public testing::Test {
 protected:
  // A single unsteered, driven wheel without brakes. The lambda runs before the rig ends creation,
  // so the wheel wakes up with 1 hp in place of the rig's usual 2 and derives its power from that.
  VehicleRig rig{{{"Wheel", false, true, false, {0.5f, 0, 0}}},
                 [](VehicleRig& r) { r.wheels[0].wheel->horsepower = 1; }};
  // Both references point into the rig, so the rig has to be declared before them, and its wheel
  // list must not grow afterwards.
  RigWheel& w = rig.wheels[0];
  game::Wheel& wheel = *w.wheel;
};

TEST_F(WheelTest, EnablingTurnsPowerIntoTractionAndMotorForce) {
  EXPECT_FLOAT_EQ(wheel.newtonMeterPerSecond, 746) << "1 hp is 746 W";
  EXPECT_FLOAT_EQ(wheel.tractionForce, 74.6f) << "746 W at 10 m/s is 74.6 N";
  EXPECT_FLOAT_EQ(wheel.radius, 0.3f) << "half the physical wheel's scale along Y";
  EXPECT_NEAR(w.body->maxAngularVelocity(), 33.333f, 1e-3f) << "10 m/s on 0.3 m is 33.3 rad/s";
  EXPECT_NEAR(w.joint->motor().force, 22.38f, 1e-4f) << "74.6 N on 0.3 m is 22.38 N·m";
  EXPECT_EQ(w.joint->motor().targetVelocity, 0) << "at rest the motor holds the wheel";

  // Enabling again recomputes from the current configuration.
  wheel.SetEnabled(false);
  // Both values are changed while the wheel is off, so enabling has to pick them up: 2 hp is 1492
  // W, which at 10 m/s gives 149.2 N, and 3 m/s on 0.3 m is 10 rad/s, or 572.958 deg/s.
  wheel.horsepower = 2;
  wheel.velocityMPS = 3;
  wheel.SetEnabled(true);
  EXPECT_FLOAT_EQ(wheel.tractionForce, 149.2f);
  EXPECT_NEAR(w.joint->motor().targetVelocity, 572.958f, 1e-2f) << "the current speed goes to the motor at once";
}

TEST_F(WheelTest, OnlySpeedsUpToTheTopSpeedReachTheMotorAndEachOnlyOnce) {
  // The cases run in order on one wheel and build on each other: 12 m/s is refused, so the target
  // and the old speed still show the 3 m/s of the case before. Targets are speed / 0.3 in rad/s,
  // turned into degrees: 10 / 0.3 = 33.333 rad/s = 1909.86 deg/s.
  struct Case {
    float velocityMPS;     // written by the body (m/s)
    float expectedTarget;  // motor target after the step (deg/s)
    float expectedOld;     // speed last handed over (m/s)
    const char* why;
  } cases[] = {
      {3, 572.958f, 3, "3 m/s on 0.3 m is about 572.96 deg/s"},
      {12, 572.958f, 3, "a speed above the top is not handed over"},
      {10, 1909.86f, 10, "the top speed itself is, so that a boost that jumps to it gets there"},
      {9.99f, 1907.95f, 9.99f, "and just below it"},
      {-10, -1909.86f, -10, "reverse is always handed over"},
      {-25, -4774.65f, -25, "even beyond the top speed"},
  };
  for (const Case& c : cases) {
    wheel.velocityMPS = c.velocityMPS;
    rig.engine.Frame(kStep);
    EXPECT_NEAR(w.joint->motor().targetVelocity, c.expectedTarget, 0.05f) << c.why;
    EXPECT_NEAR(w.joint->motor().force, 22.38f, 1e-4f) << c.why;
    EXPECT_EQ(wheel.oldVelocityMPS, c.expectedOld) << c.why;
  }

  // The same speed written again does not touch the joint: a mark left on it survives.
  wheel.velocityMPS = 2;
  // This frame hands over the 2 m/s, which differs from the -25 left by the last case; only then
  // does the mark below test a repeated speed.
  rig.engine.Frame(kStep);
  rt::JointMotor marked = w.joint->motor();
  marked.targetVelocity = 1;
  w.joint->SetMotor(marked);
  wheel.velocityMPS = 2;
  rig.engine.Frame(kStep);
  EXPECT_EQ(w.joint->motor().targetVelocity, 1) << "an unchanged speed is not written again";
}

TEST_F(WheelTest, BrakeAndSetVelocityListenOnlyToTheirOwnKindOfWheel) {
  wheel.parameters.useBrake = false;
  wheel.Brake(4);
  EXPECT_EQ(wheel.velocityMPS, 0) << "Brake is for braking wheels";
  wheel.SetVelocityInMPS(5);
  EXPECT_EQ(wheel.velocityMPS, 5) << "SetVelocityInMPS is for driven wheels";
  wheel.parameters.useMotor = false;
  wheel.parameters.useBrake = true;
  // The flags are now swapped, so 6 is ignored and the 5 from before remains until Brake writes
  // its 4.
  wheel.SetVelocityInMPS(6);
  EXPECT_EQ(wheel.velocityMPS, 5);
  wheel.Brake(4);
  EXPECT_EQ(wheel.velocityMPS, 4);
}

TEST_F(WheelTest, StartBrakeSwitchesTheMotorOfAWheelThatIsNotDriven) {
  wheel.StartBrake();
  EXPECT_TRUE(w.joint->useMotor()) << "a driven wheel's motor stays as the scene set it";
  wheel.EndBrake();
  EXPECT_TRUE(w.joint->useMotor());

  // Two separate switches: the parameter tells the wheel whether it is driven, the joint's own
  // flag is what braking turns on and off. Both are cleared to get a wheel that is not driven and
  // rests with its motor off.
  wheel.parameters.useMotor = false;
  w.joint->SetUseMotor(false);
  wheel.StartBrake();
  EXPECT_TRUE(w.joint->useMotor()) << "an undriven wheel brakes with its motor";
  wheel.EndBrake();
  EXPECT_FALSE(w.joint->useMotor()) << "only while the button is down";
}

TEST_F(WheelTest, StopControlHoldsTheMotorAtZeroUntilANewSpeedArrives) {
  wheel.velocityMPS = 3;
  rig.engine.Frame(kStep);
  // The 3 m/s has already been handed over by the frame above, so the next frame finds no new
  // speed to write over the stop.
  wheel.StopControl();
  EXPECT_EQ(w.joint->motor().targetVelocity, 0);
  EXPECT_NEAR(w.joint->motor().force, 22.38f, 1e-4f) << "at full force";
  rig.engine.Frame(kStep);
  EXPECT_EQ(w.joint->motor().targetVelocity, 0) << "the unchanged speed does not undo the stop";
  // Has to differ from the 3 m/s handed over earlier to reach the motor; 1 / 0.3 = 3.333 rad/s,
  // about 190.986 deg/s.
  wheel.velocityMPS = 1;
  rig.engine.Frame(kStep);
  EXPECT_NEAR(w.joint->motor().targetVelocity, 190.986f, 0.01f) << "a new speed does";
}

TEST_F(WheelTest, AWheelWithoutAbsorberSwitchesItselfOff) {
  // The wheel was enabled and subscribed when the rig was built. Switching it off first gives up
  // that subscription and lets the next enabling meet the missing absorber.
  wheel.SetEnabled(false);
  wheel.absorber = nullptr;
  wheel.SetEnabled(true);
  EXPECT_FALSE(wheel.IsEnabled());
  EXPECT_EQ(rig.bike->OnUpdade.Count(), 0u) << "and never joins the late frame";
}

TEST_F(WheelTest, RepeatedEnablingLeavesOneLateFrameSubscription) {
  EXPECT_EQ(rig.bike->OnUpdade.Count(), 1u) << "a wheel hanging on the body joins the body's notification";
  for (int i = 0; i < 3; ++i) {
    wheel.SetEnabled(false);
    wheel.SetEnabled(true);
    // The body is toggled as well, because it owns the notification: its going off and on must
    // neither lose the wheel's subscription nor add a second one.
    rig.bike->SetEnabled(false);
    rig.bike->SetEnabled(true);
  }
  EXPECT_EQ(rig.bike->OnUpdade.Count(), 1u) << "after enabling it again and again";
}

TEST(WheelAbsorberTest, AWheelBelowAnAbsorberJoinsTheAbsorberInstead) {
  game::Absorber* arm = nullptr;
  // The absorber is added in the configure step, before the wheel wakes up and chooses what to
  // join. The lambda writes through the reference to arm, which is therefore set once the rig is
  // constructed.
  VehicleRig rig({{"Wheel", false, true, false, {0.5f, 0, 0}}},
                 [&](VehicleRig& r) { arm = r.wheels[0].absorber->AddComponent<game::AngularAbsorber>(); });
  EXPECT_EQ(arm->OnUpdade.Count(), 1u);
  EXPECT_EQ(rig.bike->OnUpdade.Count(), 0u);
  rig.wheels[0].wheel->SetEnabled(false);
  rig.wheels[0].wheel->SetEnabled(true);
  // Summing both counts catches a wheel that joins the body while still listening to the absorber,
  // which would give 2.
  EXPECT_EQ(arm->OnUpdade.Count() + rig.bike->OnUpdade.Count(), 1u) << "still one subscription in all";
}

TEST_F(WheelTest, ThePivotFollowsItsAbsorberAndTheVisibleWheelSpinsWithThePhysicalOne) {
  EXPECT_EQ(w.pivot->transform().Parent(), &rig.root->transform()) << "the pivot moved up to the vehicle";
  // The pivot is no longer the absorber's child, so this move reaches it only through the
  // late-frame placement. The root stands at the origin, so local and world positions agree.
  w.absorber->transform().SetLocalPosition({0.5f, -0.1f, 0});  // the absorber drops by 10 cm
  rig.engine.Frame(kStep);
  const Vec3 p = w.pivot->transform().Position();
  EXPECT_NEAR(p.y, -0.1f, 1e-5f) << "the pivot is placed on the absorber late in the frame";
  EXPECT_NEAR(p.x, 0.5f, 1e-5f);

  // The physical wheel's spin about the pivot's axle turns the visible wheel by the frame's
  // share; a slow spin is not shown at all.
  w.joint->SetUseMotor(false);
  // The visible turn is the spin times the frame time: 10 rad/s over 1/60 s is 0.1667 rad, or
  // 9.549 degrees. The pairs 0.9 and 1 bracket the cut-off in both directions: 0.9 shows nothing,
  // 1 is already shown in full.
  struct Case {
    float spin;     // rad/s about the axle
    float degrees;  // visible turn in a 1/60 s frame
  } cases[] = {{0.9f, 0}, {-0.9f, 0}, {1, 0.955f}, {-1, -0.955f}, {10, 9.549f}};
  for (const Case& c : cases) {
    // Taken again for each case, since the wheel keeps the turns of the earlier ones.
    const rt::Quat before = w.object->transform().Rotation();
    w.body->SetAngularVelocity({c.spin, 0, 0});
    rig.engine.Frame(1.0f / 60);
    const rt::Quat after = w.object->transform().Rotation();
    // Measures how far the wheel's up vector has swung about X, the axle, so that the sign tells
    // forward spin from backward.
    const float turned = rt::SignedAngle(before * Vec3{0, 1, 0}, after * Vec3{0, 1, 0}, Vec3{1, 0, 0});
    EXPECT_NEAR(turned, c.degrees, 0.01f) << "at " << c.spin << " rad/s";
  }
}

TEST(SteeredWheelTest, TheHubFollowsTheSteeringThroughTheSpringOfItsJoint) {
  VehicleRig rig;
  RigWheel& front = rig.Named("FrontLeftWheel");
  // The angle is written straight into the steering. The 500 and 20 expected below are the spring
  // and damper from the rig's steering parameters.
  rig.steering->rotation = 12;
  rig.engine.Frame(kStep);
  EXPECT_EQ(front.turnJoint->spring().targetPosition, -12) << "the hub is sprung the opposite way of the angle";
  EXPECT_EQ(front.turnJoint->spring().spring, 500);
  EXPECT_EQ(front.turnJoint->spring().damper, 20);
  EXPECT_EQ(front.wheel->steeringOldRotation, 12);

  rt::JointSpring marked = front.turnJoint->spring();
  marked.targetPosition = 99;  // a mark: unchanged angles are not written again
  front.turnJoint->SetSpring(marked);
  rig.engine.Frame(kStep);
  EXPECT_EQ(front.turnJoint->spring().targetPosition, 99);

  EXPECT_FALSE(rig.Named("RearLeftWheel").wheel->steering) << "rear wheels have no steering";
}

TEST(SteeredWheelTest, UpdateSteeringParametersSetsSpringLimitsAndHubMass) {
  VehicleRig rig;
  RigWheel& front = rig.Named("FrontRightWheel");
  // Spring, damper, limit and mass all differ from the rig's 500, 20, 30 and 5, so the values
  // checked below cannot be left over from the set-up. The single 28 becomes a symmetric range
  // from -28 to 28.
  rig.steering->parameters = {"Steering", 700, 60, 35, 28, 4};
  // No frame runs before the checks, so the joint and the hub must be updated by this call alone.
  front.wheel->UpdateSteeringParameters();
  EXPECT_EQ(front.turnJoint->spring(), (rt::JointSpring{700, 35, 0}));
  EXPECT_EQ(front.turnJoint->limits(), (rt::JointLimits{-28, 28, 0}));
  EXPECT_TRUE(front.turnJoint->useSpring());
  EXPECT_TRUE(front.turnJoint->useLimits());
  EXPECT_EQ(front.hub->mass(), 4);
}

TEST(SteeredWheelTest, ASteeredPivotLooksAlongTheHubInTheVehiclesPlane) {
  VehicleRig rig;
  RigWheel& front = rig.Named("FrontLeftWheel");
  // With the joint off and the hub kinematic, neither the steering spring nor the physics can pull
  // the hub out of the pose set below.
  front.turnJoint->SetEnabled(false);
  front.hub->SetIsKinematic(true);                             // held by the test
  front.hub->transform().SetRotation(rt::Euler(10, 30, 0));  // yawed 30 degrees, pitched 10
  rig.engine.Frame(kStep);
  // The hub's own forward is tilted out of the plane by the 10 degree pitch, about 0.17 in Y. The
  // pivot must drop that part and keep only the 30 degree heading.
  const Vec3 f = front.pivot->transform().Forward();
  EXPECT_NEAR(f.y, 0, 1e-5f) << "the pivot stays in the vehicle's plane";
  EXPECT_NEAR(rt::SignedAngle(Vec3{0, 0, 1}, f, Vec3{0, 1, 0}), 30, 1e-3f) << "and turns with the hub";
  EXPECT_NEAR(front.pivot->transform().Up().y, 1, 1e-5f);
}

}  // namespace
