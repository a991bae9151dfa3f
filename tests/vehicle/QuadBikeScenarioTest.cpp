// The bundled quad bike on flat ground, driven through the body's commands once per fixed
// step: throttle, steering, the front brake and stopping.

#include "BikeScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

using rt::Vec3;

constexpr float kStep = vehicletest::BikeScene::kFrame;

// Calls the test's commands on the vehicle in every fixed step, before the wheels run.
class TestDriver : public rt::Behaviour {
  RT_COMPONENT(TestDriver, rt::Behaviour)
 public:
  std::function<void(game::Vehicle&)> commands;
  void FixedUpdate() override {
    auto* vehicle = GetComponent<game::Vehicle>();
    if (commands && vehicle) commands(*vehicle);
  }
};
RT_REGISTER(TestDriver) {
  t.Order(-100);
}

class QuadBikeScenarioTest : public testing::Test, protected vehicletest::BikeScene {
 protected:
  TestDriver* driver = nullptr;

  void SetUp() override {
    // These runs call the body's commands alone: the bike's own driving controller is
    // switched off, which also leaves the body without its stabiliser, as after a crash.
    controller->SetEnabled(false);
    driver = bike->AddComponent<TestDriver>();
    Run(1.0f, [](game::Vehicle&) {});  // settle on the wheels
  }

  void Run(float seconds, std::function<void(game::Vehicle&)> commands, const std::function<void()>& eachFrame = {}) {
    driver->commands = std::move(commands);
    RunFor(seconds, eachFrame);
    driver->commands = nullptr;
  }

  // Throttle with the steering returning to straight ahead, as a rider rolling straight.
  static void Throttle(game::Vehicle& v, float unitSpeed) {
    v.NormalizeSteering();
    v.Accelerate(unitSpeed);
  }
  void Record(const std::string& key, float value) { RecordProperty(key, std::to_string(value)); }
};

TEST_F(QuadBikeScenarioTest, FullThrottleFromRestReachesTheCommandedRollingSpeed) {
  const Vec3 start = bike->transform().Position();
  EXPECT_NEAR(ForwardSpeed(), 0, 0.05f) << "after settling the bike should stand still";
  EXPECT_NEAR(start.y, 0.28f, 0.03f) << "and stand on its 0.28 m wheels";

  Run(5, [](game::Vehicle& v) { Throttle(v, 1); });
  const float commanded = vehicle->velocityMPS;
  const float speed = ForwardSpeed();
  Record("commandedMPS", commanded);
  Record("forwardMPS", speed);
  EXPECT_NEAR(commanded, 15, 1e-3f) << "3 m/s² for 5 s reaches the 15 m/s top speed";
  EXPECT_NEAR(speed, commanded, 0.15f * commanded)
      << "after 5 s of full throttle the bike rolls at the commanded speed";

  const Vec3 travelled = bike->transform().Position() - start;
  Record("distanceM", travelled.z);
  Record("sidewaysM", travelled.x);
  Record("headingDeg", Heading());
  EXPECT_GT(travelled.z, 30) << "it went forwards";
  // Nothing steers it back: the small pull of the solver's order is left to the rider.
  EXPECT_LT(std::fabs(Heading()), 5) << "and kept its heading within a few degrees";
  EXPECT_LT(std::fabs(rt::Dot(bike->transform().Up(), Vec3{0, 1, 0}) - 1), 0.01f) << "on its wheels";

  // The visible front wheel sits where the physical one is and has been spun.
  rt::Transform* visual = bike->transform().Find("FrontLeftPivot/FrontLeftWheel");
  rt::Transform* physical = bike->transform().Find("FrontLeftHub/FrontLeftBody");
  ASSERT_NE(visual, nullptr) << "the pivot hangs on the bike's root once enabled";
  ASSERT_NE(physical, nullptr);
  EXPECT_LT(rt::Distance(visual->Position(), physical->Position()), 0.03f)
      << "the visible wheel follows the physical one";
  EXPECT_GT(rt::Angle(visual->Rotation(), bike->transform().Rotation()), 1) << "and it turns";
}

TEST_F(QuadBikeScenarioTest, FullSteeringTurnsTheHeadingToTheRight) {
  Run(1.5f, [](game::Vehicle& v) { Throttle(v, 1); });  // roll off at 4.5 m/s
  const float before = Heading();
  float turned = 0, last = before;
  Run(
      3,
      [](game::Vehicle& v) {
        v.RotateSteering(-1);  // negative angles steer the bundled bike to the right
        v.Accelerate(0);       // hold the speed
      },
      [&] {
        turned += rt::DeltaAngle(last, Heading());
        last = Heading();
      });
  Record("headingChangeDeg", turned);
  Record("speedAfterTurnMPS", ForwardSpeed());
  EXPECT_EQ(vehicle->steering->rotation, -vehicle->steering->parameters.limit) << "full lock to the right";
  EXPECT_GT(turned, 45) << "3 s of full right steering should turn the bike by more than 45 degrees to the right";
  EXPECT_GT(rt::Dot(bike->transform().Up(), Vec3{0, 1, 0}), 0.9f) << "without tipping over";
}

TEST_F(QuadBikeScenarioTest, TheFrontBrakeStopsTheBikeWithinTwelveMetres) {
  Run(3, [](game::Vehicle& v) { Throttle(v, 1); });  // 9 m/s
  const float speed = ForwardSpeed();
  Record("brakeFromMPS", speed);
  EXPECT_GT(speed, 8) << "the bike should roll at about 9 m/s before braking";

  const Vec3 start = bike->transform().Position();
  float stoppedAfter = -1;
  float elapsed = 0;
  bool pressed = false;
  Run(
      15,
      [&pressed](game::Vehicle& v) {
        if (!pressed) v.StartBrake(true);
        pressed = true;
        v.NormalizeSteering();
        v.FrontBrake(1);
      },
      [&] {
        elapsed += kStep;
        if (stoppedAfter < 0 && ForwardSpeed() < 0.1f) stoppedAfter = elapsed;
      });
  const float distance = rt::Distance(bike->transform().Position(), start);
  Record("brakeDistanceM", distance);
  Record("brakeTimeS", stoppedAfter);
  EXPECT_GT(stoppedAfter, 0) << "held down, the front brake should bring the bike to a standstill";
  EXPECT_LT(distance, 12) << "within 12 m from about 8.4 m/s";
  EXPECT_LT(std::fabs(ForwardSpeed()), 0.1f) << "and keep it there";
}

TEST_F(QuadBikeScenarioTest, StopControlLeavesEveryWheelMotorAtZero) {
  Run(2, [](game::Vehicle& v) { Throttle(v, 1); });
  ASSERT_GT(ForwardSpeed(), 4) << "the bike should be rolling before the stop";
  vehicle->StopControl();
  auto motorsAtZero = [&] {
    for (const rt::Ref<game::Wheel>& w : vehicle->wheels) {
      EXPECT_EQ(w->joint->motor().targetVelocity, 0) << w->Name() << ": motor target after StopControl";
    }
  };
  motorsAtZero();
  EXPECT_FALSE(controller->IsEnabled()) << "the controller is switched off";
  Run(3, [](game::Vehicle&) {});
  motorsAtZero();
  Record("speedAfterStopMPS", ForwardSpeed());
  EXPECT_LT(std::fabs(ForwardSpeed()), 0.5f) << "3 s after the stop the held rear wheels have halted the bike";
}

}  // namespace
