// Steering: the angle's rate, clamp and return to straight ahead, and the handlebar.

#include "VehicleRig.h"

#include <gtest/gtest.h>

using namespace vehicletest;

namespace {

// Steering rate 60 deg/s, lock 30 degrees, 0.02 s step.
class SteeringTest : public testing::Test {
 protected:
  VehicleRig rig{NoWheels()};
  game::Steering& steering = *rig.steering;
};

TEST_F(SteeringTest, RotateMovesAtTheClampedCommandTimesTheDriftFactor) {
  struct Case {
    float start, unitSpeed, driftFactor, expected;
    const char* why;
  } cases[] = {
      {0, 1, 1, 1.2f, "full command: 1.2 degrees per step"},
      {0, 5, 1, 1.2f, "the command is clamped to 1"},
      {0, -5, 1, -1.2f, "and to -1"},
      {0, 1, 0.5f, 0.6f, "the drift factor scales the rate"},
      {0, 0.25f, 1, 0.3f, "a partial command"},
      {29.5f, 1, 1, 30, "never past the lock"},
      {-29.5f, -1, 3, -30, "either way, whatever the drift factor"},
  };
  for (const Case& c : cases) {
    steering.rotation = c.start;
    steering.driftFactor = c.driftFactor;
    steering.Rotate(c.unitSpeed);
    EXPECT_NEAR(steering.rotation, c.expected, 1e-5f) << c.why;
  }
}

TEST_F(SteeringTest, NormalizeReturnsAtHalfRateAndSnapsWithinOneDegree) {
  struct Case {
    float start, expected;
  } cases[] = {{10, 9.4f}, {-10, -9.4f}, {1.3f, 0.7f}, {0.7f, 0}, {0.8f, 0}, {1, 0}, {-1, 0}, {-1.3f, -0.7f}};
  steering.driftFactor = 0.1f;  // ignored by the return
  for (const Case& c : cases) {
    steering.rotation = c.start;
    steering.Normalize();
    EXPECT_NEAR(steering.rotation, c.expected, 1e-5f) << "from " << c.start;
  }

  // A return faster than the snap window can jump across it and never settle.
  steering.parameters.velocity = 250;  // 2.5 degrees per half step
  steering.rotation = 1.2f;
  for (float expected : {-1.3f, 1.2f, -1.3f}) {
    steering.Normalize();
    EXPECT_NEAR(steering.rotation, expected, 1e-5f) << "it jumps across 0 without snapping";
  }
}

TEST_F(SteeringTest, RotationUnitIsTheFractionOfFullLock) {
  steering.rotation = 30;
  EXPECT_EQ(steering.rotationUnit(), 1);
  steering.rotation = -30;
  EXPECT_EQ(steering.rotationUnit(), -1);
  steering.rotation = 7.5f;
  EXPECT_EQ(steering.rotationUnit(), 0.25f);
}

TEST(SteeringHandlebarTest, TheObjectTurnsAboutItsLocalZKeepingItsTilt) {
  VehicleRig rig(NoWheels(), [](VehicleRig& r) { r.steering->transform().SetLocalEulerAngles({-70, 0, 0}); });
  game::Steering& steering = *rig.steering;
  EXPECT_NEAR(steering.rotationX, 290, 1e-3f) << "the tilt is read when enabled, as 0..360 degrees";
  EXPECT_EQ(steering.driftFactor, 1);

  steering.rotation = 20;
  rig.engine.Frame(kStep);
  const rt::Quat expected = rt::Euler(290, 0, 20);
  EXPECT_LT(rt::Angle(steering.transform().LocalRotation(), expected), 0.01f);

  // Turned from outside while the angle stands still, the handlebar shows the angle again.
  steering.transform().SetLocalRotation(rt::Identity());
  rig.engine.Frame(kStep);
  EXPECT_LT(rt::Angle(steering.transform().LocalRotation(), expected), 0.01f)
      << "a handlebar turned by something else is turned back to the unchanged angle";

  // Disabling freezes the handlebar; enabling again keeps the angle and resets the drift.
  steering.driftFactor = 0.3f;
  steering.SetEnabled(false);
  steering.rotation = 5;
  rig.engine.Frame(kStep);
  EXPECT_LT(rt::Angle(steering.transform().LocalRotation(), expected), 0.01f) << "a disabled steering is not shown";
  steering.SetEnabled(true);
  EXPECT_EQ(steering.rotation, 5);
  EXPECT_EQ(steering.driftFactor, 1);
  EXPECT_NEAR(steering.rotationX, 290, 1e-3f) << "the tilt survives the steering turn";
}

}  // namespace
