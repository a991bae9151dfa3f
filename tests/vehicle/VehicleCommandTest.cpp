// The vehicle body's commands: how each one moves the shared rolling speed and which wheels
// receive it, the brake buttons, stopping, the set-up operations and record comparisons.

#include "VehicleRig.h"

#include <gtest/gtest.h>

using namespace vehicletest;

namespace {

// Every test gets a fresh rig whose front wheels are undriven and whose rear wheels are driven. A
// command changes the body's velocityMPS and then hands a speed to the wheels it selects, so the
// tests read both. Commands are called directly and no frame is run, which is why each expected
// value is exactly one step's worth. The rig has to stay the first member, because the references
// below are initialised from it.
class VehicleCommandTest : public testing::Test {
 protected:
  VehicleRig rig;
  TestBike& bike = *rig.bike;
  game::Wheel& frontLeft = *rig.Named("FrontLeftWheel").wheel;
  game::Wheel& rearLeft = *rig.Named("RearLeftWheel").wheel;
  game::Wheel& rearRight = *rig.Named("RearRightWheel").wheel;
};

// One row of the throttle tables: `start` is planted as the body's speed, and `unitSpeed` goes to
// the command as it is, so values beyond 1 test its clamping.
struct Throttle {
  float start;      // m/s
  float unitSpeed;  // command
  float expected;   // m/s after one step
  const char* why;
};

// Against the rolling direction a step is 2 × 10 × 0.02 = 0.4 m/s, so 5 becomes 4.6; otherwise it
// is 0.04 m/s. At rest there is no direction to oppose, so either sign gives the small step. The
// limit applies to the result: 9.99 + 0.04 is cut to 10.
TEST_F(VehicleCommandTest, AccelerateActsTenFoldAgainstTheRollingDirectionAndStaysWithinTopSpeed) {
  // acceleration 2 m/s², 0.02 s step: one full step of throttle is 0.04 m/s.
  const Throttle cases[] = {
      {5, -1, 4.6f, "braking with reverse throttle at 5 m/s is ten-fold"},
      {-5, 1, -4.6f, "forward throttle while reversing is ten-fold"},
      {0, 1, 0.04f, "from rest forwards"},
      {0, -1, -0.04f, "from rest backwards: never ten-fold at 0"},
      {5, 1, 5.04f, "with the rolling direction"},
      {5, 3, 5.04f, "a command of 3 acts like 1"},
      {5, -3, 4.6f, "a command of -3 acts like -1"},
      {5, 0, 5, "no throttle keeps the speed"},
      {9.99f, 1, 10, "clamped at the top speed"},
      {-9.99f, -1, -10, "clamped at the top speed in reverse"},
  };
  for (const Throttle& c : cases) {
    bike.velocityMPS = c.start;
    // -123 lies outside the ±10 m/s range, so no command can produce it: a wheel still showing it
    // was not written to. Even with no throttle the driven wheels must lose it, because the speed
    // is handed out again although it has not changed.
    rearLeft.velocityMPS = frontLeft.velocityMPS = -123;
    bike.Accelerate(c.unitSpeed);
    EXPECT_NEAR(bike.velocityMPS, c.expected, 1e-5f) << c.why;
    EXPECT_EQ(rearLeft.velocityMPS, bike.velocityMPS) << c.why << ": the driven wheels receive the speed";
    EXPECT_EQ(rearRight.velocityMPS, bike.velocityMPS) << c.why;
    EXPECT_EQ(frontLeft.velocityMPS, -123) << c.why << ": a wheel that is not driven is left alone";
  }
}

// A boost of 100 is worth 4 m/s in one step, so -3 becomes 1, passing through zero at once, and 8
// would become 12 but is held at 10. A command of -1000 would give -40 and ends at -10.
TEST_F(VehicleCommandTest, ForceAccelerateIsUnclampedInItsForceButNotInItsResult) {
  const Throttle cases[] = {
      {0, 100, 4, "the controller's boost of 100 adds 2 × 100 × 0.02 m/s"},
      {-3, 100, 1, "it is not ten-fold against the rolling direction"},
      {8, 100, 10, "the result stays within the top speed"},
      {0, -1000, -10, "and within it in reverse"},
  };
  for (const Throttle& c : cases) {
    bike.velocityMPS = c.start;
    bike.ForceAccelerate(c.unitSpeed);
    EXPECT_NEAR(bike.velocityMPS, c.expected, 1e-5f) << c.why;
    EXPECT_EQ(rearLeft.velocityMPS, bike.velocityMPS) << c.why;
  }
}

// The decay is a factor of 0.99, not a fixed amount, so the speed shrinks towards zero from either
// side without changing sign.
TEST_F(VehicleCommandTest, SlowDownKeepsNinetyNinePercentPerStep) {
  bike.velocityMPS = 10;
  bike.SlowDown();
  EXPECT_NEAR(bike.velocityMPS, 9.9f, 1e-5f);
  EXPECT_EQ(rearRight.velocityMPS, bike.velocityMPS);
  bike.velocityMPS = -4;
  bike.SlowDown();
  EXPECT_NEAR(bike.velocityMPS, -3.96f, 1e-5f) << "in reverse too";
}

// The lever sets a target of speed × (1 - lever), and one step covers a tenth of the gap. Half a
// lever at 10 m/s aims for 5, so the step is 0.5 and leaves 9.5.
TEST_F(VehicleCommandTest, BrakeLeversPullTheSpeedTowardsTheirFractionByTenPercentPerStep) {
  struct Lever {
    float value01;
    float expected;  // m/s after one step from 10 m/s
    const char* why;
  } cases[] = {
      {1, 9, "full lever: a tenth of the way to 0"},
      {0.5f, 9.5f, "half lever: a tenth of the way to half the speed"},
      {2, 9, "above 1 acts like 1"},
      {0, 10, "no lever: no change"},
      {-1, 10, "below 0 acts like 0"},
  };
  for (const Lever& c : cases) {
    for (bool front : {true, false}) {
      // Reset for each brake, or the rear one would start from the speed the front one had already
      // reduced.
      bike.velocityMPS = 10;
      front ? bike.FrontBrake(c.value01) : bike.BackBrake(c.value01);
      EXPECT_NEAR(bike.velocityMPS, c.expected, 1e-5f) << c.why << (front ? " (front)" : " (rear)");
    }
  }
}

// Two speeds run down side by side: the body's falls from 10 to 9 and goes to the braking front
// wheels, while the captured one falls more slowly and goes to the driven rear wheels. StartBrake
// has to come first, since it supplies the captured speed. The decay is applied before each
// hand-over, so the first rear wheel already gets 9.9 and not 10.
TEST_F(VehicleCommandTest, FrontBrakeLetsTheDrivenRearWheelsFollowTheCapturedSpeedAsItRunsDown) {
  bike.velocityMPS = 10;
  bike.StartBrake(true);
  EXPECT_EQ(bike.brakeVelocityMPS, 10) << "the brake button captures the speed";
  bike.FrontBrake(1);
  EXPECT_NEAR(bike.velocityMPS, 9, 1e-5f);
  EXPECT_NEAR(frontLeft.velocityMPS, 9, 1e-5f) << "a braking front wheel follows the braked speed";
  // The captured speed runs down by 1 % once per rear wheel visited, in list order.
  EXPECT_NEAR(rearLeft.velocityMPS, 9.9f, 1e-4f) << "first rear wheel";
  EXPECT_NEAR(rearRight.velocityMPS, 9.801f, 1e-4f) << "second rear wheel, one more decay";
  EXPECT_NEAR(bike.brakeVelocityMPS, 9.801f, 1e-4f);
}

// Here the captured speed is only run down, not handed to the driven front wheel. It decays for
// both front wheels, though only one is driven: 10 × 0.99 × 0.99 = 9.801.
TEST_F(VehicleCommandTest, BackBrakeGivesEverySelectedWheelTheBodysBrakedSpeed) {
  rearLeft.parameters.useBrake = true;   // a braking driven rear wheel
  frontLeft.parameters.useMotor = true;  // a driven front wheel
  bike.velocityMPS = 10;
  bike.brakeVelocityMPS = 10;
  // A marker that matches neither the braked 9 nor the captured speed, so any write to this wheel
  // shows.
  rearRight.velocityMPS = -1;
  bike.BackBrake(1);
  EXPECT_NEAR(rearLeft.velocityMPS, 9, 1e-5f) << "a rear wheel with useBrake follows the body";
  EXPECT_EQ(rearRight.velocityMPS, -1) << "a rear wheel without useBrake is left alone";
  EXPECT_NEAR(frontLeft.velocityMPS, 9, 1e-5f) << "a driven front wheel follows the body, not the captured speed";
  EXPECT_NEAR(bike.brakeVelocityMPS, 9.801f, 1e-4f) << "the captured speed decays once per front wheel";
}

// Two flags are in play: parameters.useMotor says whether a wheel is driven, and the joint's
// useMotor says whether its motor is running. The buttons change the second only where the first
// is false. The argument true stands for the front brake, false for the rear.
TEST_F(VehicleCommandTest, BrakeButtonsSwitchOnlyTheMotorsOfWheelsThatAreNotDriven) {
  RigWheel& fl = rig.Named("FrontLeftWheel");
  RigWheel& rl = rig.Named("RearLeftWheel");
  bike.StartBrake(true);
  EXPECT_TRUE(fl.joint->useMotor()) << "the front brake switches a front wheel's motor on";
  EXPECT_TRUE(rl.joint->useMotor()) << "a rear driven wheel keeps its motor";
  bike.EndBrake(true);
  EXPECT_FALSE(fl.joint->useMotor()) << "and off again when the button goes up";

  // The parameter and the joint's flag are both set by hand, so the wheel starts undriven with its
  // motor off.
  rl.wheel->parameters.useMotor = false;  // now a braked, undriven rear wheel
  rl.joint->SetUseMotor(false);
  bike.StartBrake(false);
  EXPECT_TRUE(rl.joint->useMotor()) << "the rear button reaches the rear wheels";
  EXPECT_FALSE(fl.joint->useMotor()) << "and not the front ones";
  bike.EndBrake(false);
  EXPECT_FALSE(rl.joint->useMotor());

  rl.wheel->parameters.useMotor = true;
  rl.joint->SetUseMotor(true);
  // The two speeds differ on purpose: a capture on release would turn the 1 into 4.
  bike.velocityMPS = 4;
  bike.brakeVelocityMPS = 1;
  bike.EndBrake(false);
  EXPECT_TRUE(rl.joint->useMotor()) << "a driven wheel ignores the buttons";
  EXPECT_EQ(bike.brakeVelocityMPS, 1) << "releasing does not capture the speed";
}

// Returning runs at half the rate, 0.6 degrees per step. It starts from 1.2, just outside the
// one-degree window in which the angle would snap straight to 0.
TEST_F(VehicleCommandTest, SteeringCommandsMoveTheSteering) {
  bike.RotateSteering(1);
  EXPECT_NEAR(rig.steering->rotation, 1.2f, 1e-5f) << "60 deg/s for one 0.02 s step";
  bike.NormalizeSteering();
  EXPECT_NEAR(rig.steering->rotation, 0.6f, 1e-5f);
}

// Both stop commands must do the same to the wheels and differ only in what happens to the
// controller, so one body of checks runs for each.
TEST(VehicleStopTest, StopControlZeroesTheDriveOfEveryActiveWheelAndSwitchesTheControllerOff) {
  for (bool force : {false, true}) {
    VehicleRig rig(QuadLayout(), [](VehicleRig& r) {
      // A wheel outside the body's list, and one made inactive below.
      r.wheels.push_back(r.AddWheel({"SpareWheel", false, true, false, {0, 0, -1}}));
      r.wheels.push_back(r.AddWheel({"HiddenWheel", false, true, false, {0, 0, -1.5f}}));
    });
    // The extra wheels are added while the rig is being built, so they are looked up only once it
    // is complete.
    RigWheel& spareWheel = rig.Named("SpareWheel");
    RigWheel& hiddenWheel = rig.Named("HiddenWheel");
    hiddenWheel.pivot->SetActive(false);  // the pivot hangs on the root once enabled
    rig.bike->velocityMPS = 8;
    for (RigWheel& w : rig.wheels) {
      w.wheel->velocityMPS = 8;
      // A turning motor with a token force is planted, so that both the zeroed target and the
      // force recomputed as traction force times radius show up as changes.
      w.joint->SetMotor({500, 1, false});
    }
    force ? rig.bike->ForceStopControl() : rig.bike->StopControl();

    EXPECT_EQ(rig.bike->velocityMPS, 0);
    for (RigWheel& w : rig.wheels) {
      if (&w == &hiddenWheel) continue;
      EXPECT_EQ(w.joint->motor().targetVelocity, 0) << w.object->name << ": motor stopped";
      EXPECT_NEAR(w.joint->motor().force, w.wheel->tractionForce * w.wheel->radius, 1e-4f) << w.object->name;
      EXPECT_EQ(w.wheel->velocityMPS, 8) << w.object->name << ": the wheel's own speed is left for the next command";
    }
    EXPECT_EQ(spareWheel.joint->motor().targetVelocity, 0) << "a wheel outside the list is found in the scene";
    EXPECT_EQ(hiddenWheel.joint->motor().targetVelocity, 500) << "an inactive wheel is untouched";
    // `force` doubles as the expected state: true after ForceStopControl, false after StopControl.
    EXPECT_EQ(rig.controller->IsEnabled(), force)
        << (force ? "ForceStopControl keeps" : "StopControl switches off") << " the driving controller";
  }
}

// Records are matched to wheels by position and not by name, so the one called "stale name" still
// reaches wheel 1. Clearing oldParameters makes the drive parameters count as changed, which
// triggers sharing the power. The 30 hp are divided by the three driven wheels, yet the undriven
// wheel 0 is given the same 10.
TEST(VehicleSetUpTest, SetWheelsCopiesEachRecordAndSharesThePowerAmongTheDrivenWheels) {
  VehicleRig rig;
  TestBike& bike = *rig.bike;
  bike.parameters = {12, 3, 30, 250};
  bike.oldParameters = {};
  bike.wheelsParameters.assign(4, {});
  // Masses of 10, 11, 12 and 13 make a record sent to the wrong wheel visible.
  for (int i = 0; i < 4; ++i) bike.wheelsParameters[i].mass = 10.0f + i;
  bike.wheelsParameters[0].name = "FrontLeftWheel";
  bike.wheelsParameters[1].name = "stale name";
  bike.wheelsParameters[2].useMotor = bike.wheelsParameters[3].useMotor = bike.wheelsParameters[1].useMotor = true;
  bike.SetWheels();

  EXPECT_EQ(bike.oldParameters, bike.parameters) << "the distributed parameters are remembered";
  for (int i = 0; i < 4; ++i) {
    game::Wheel& w = *rig.wheels[i].wheel;
    EXPECT_EQ(bike.wheelsParameters[i].name, w.Name()) << "each record is named after its wheel";
    EXPECT_EQ(w.parameters.mass, 10.0f + i) << "record " << i << " went to wheel " << i;
    EXPECT_FLOAT_EQ(w.horsepower, 10) << "30 hp over three driven wheels, for every wheel";
    EXPECT_EQ(w.maxVelocityMPS, 12);
  }
  EXPECT_EQ(rig.wheels[1].wheel->parameters.name, "stale name") << "the copy went out before the name was fixed";

  // Unchanged parameters: the records are copied again, the power is not shared out again.
  rig.wheels[0].wheel->horsepower = 1;
  // useBrake takes no part in comparing wheel records, so a copy made only for unequal records
  // could miss this change.
  bike.wheelsParameters[0].useBrake = false;
  bike.SetWheels();
  EXPECT_EQ(rig.wheels[0].wheel->horsepower, 1);
  EXPECT_FALSE(rig.wheels[0].wheel->parameters.useBrake);
}

// The copy comes before the renaming, so after the first call the two records differ in name
// alone: "Old" on the steering, "Steering" on the body. The second call must treat them as equal.
TEST(VehicleSetUpTest, SetSteeringPushesAChangedRecordAndKeepsItsNameOnTheSteeringObject) {
  VehicleRig rig;
  TestBike& bike = *rig.bike;
  bike.steeringParameter = {"Old", 900, 80, 45, 25, 6};
  bike.SetSteering();
  EXPECT_EQ(rig.steering->parameters.torque, 900) << "an unequal record is copied whole";
  EXPECT_EQ(rig.steering->parameters.name, "Old") << "name included";
  EXPECT_EQ(bike.steeringParameter.name, "Steering") << "then the record takes the steering object's name";

  // If names counted, the second call would copy the record and replace "Other" with "Steering".
  rig.steering->parameters.name = "Other";
  bike.SetSteering();
  EXPECT_EQ(rig.steering->parameters.name, "Other") << "an equal record (names aside) is not copied";
}

// These comparisons decide when SetWheels shares out power and when SetSteering copies its record,
// so a field left out of one would let a change to it go unnoticed.
TEST(ParameterRecordTest, RecordsCompareTheFieldsThatMatter) {
  using VP = game::Vehicle::Parameters;
  const VP v{10, 2, 20, 250};
  EXPECT_TRUE(v == (VP{10, 2, 20, 250}));
  // Each variant differs from the base in a single field, so a failure points to one missing
  // comparison.
  for (VP other : {VP{11, 2, 20, 250}, VP{10, 3, 20, 250}, VP{10, 2, 21, 250}, VP{10, 2, 20, 251}}) {
    EXPECT_TRUE(v != other) << "every field of the drive record counts";
  }

  using SP = game::Steering::Parameters;
  const SP s{"A", 1, 2, 3, 4, 5};
  EXPECT_TRUE(s == (SP{"B", 1, 2, 3, 4, 5})) << "the steering's name is not compared";
  for (SP other : {SP{"A", 9, 2, 3, 4, 5}, SP{"A", 1, 9, 3, 4, 5}, SP{"A", 1, 2, 9, 4, 5}, SP{"A", 1, 2, 3, 9, 5},
                   SP{"A", 1, 2, 3, 4, 9}}) {
    EXPECT_TRUE(s != other);
  }

  using WP = game::Wheel::Parameters;
  const WP w{"A", true, true, 10, 0.1f, 0.2f, "Rubber"};
  // Both ignored fields are changed at once; equality has to survive the two together.
  EXPECT_TRUE(w == (WP{"B", true, false, 10, 0.1f, 0.2f, "Rubber"})) << "name and useBrake are not compared";
  for (WP other : {WP{"A", false, true, 10, 0.1f, 0.2f, "Rubber"}, WP{"A", true, true, 11, 0.1f, 0.2f, "Rubber"},
                   WP{"A", true, true, 10, 0.3f, 0.2f, "Rubber"}, WP{"A", true, true, 10, 0.1f, 0.3f, "Rubber"},
                   WP{"A", true, true, 10, 0.1f, 0.2f, "Ice"}}) {
    EXPECT_TRUE(w != other);
  }
}

}  // namespace
