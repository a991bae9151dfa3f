// The computer driver on small scenes run with 0.02 s frames: a car keeping to a looped
// route, stopping at the end of an open one, braking when switched off, and shoving a loose
// box out of its way.

#include "platform/driving/CarDriver.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr float kFrame = 0.02f;

struct DriveScene {
  rt::Engine engine;
  rt::GameObject* car = nullptr;
  rt::CarDriver* driver = nullptr;

  // A car at `start` facing along `headingDeg` (0 is +z), with a route through `points`.
  DriveScene(std::vector<rt::Vec3> points, bool loop, rt::Vec3 start = {0, 0, 0}, float headingDeg = 0) {
    // The ground, route and car are made in one creation block, and the driver has its route and
    // loop before EndCreation closes it.
    engine.BeginCreation();
    rt::GameObject* ground = engine.CreateObject("Ground");
    // One metre thick and centred at -0.5, the ground has its top at y = 0, the height the cars
    // start at. It reaches 200 m from the origin along x and z.
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<rt::BoxCollider>()->SetSize({400, 1, 400});
    rt::GameObject* route = engine.CreateObject("Route");
    for (size_t i = 0; i < points.size(); ++i) {
      // Names count from 1 but the driver's TargetIndex from 0, so index 0 stands for Point1.
      engine.CreateObject("Point" + std::to_string(i + 1), &route->transform())->transform().SetPosition(points[i]);
    }
    car = engine.CreateObject("Car");
    car->transform().SetPositionAndRotation(start, rt::Euler(0, headingDeg, 0));
    driver = car->AddComponent<rt::CarDriver>();
    driver->route = &route->transform();
    driver->loop = loop;
    engine.EndCreation();
  }
  // Rounds to whole frames: 6 s is 300 frames. A plain cast could lose a frame when the float
  // quotient falls just below a whole number.
  void RunFor(float seconds) { engine.RunFrames(static_cast<int>(std::lround(seconds / kFrame)), kFrame); }
  rt::Vec3 At() const { return car->transform().Position(); }
};

// Degrees from +z toward +x, the same measure as DriveScene's headingDeg, hence x before z in
// atan2: facing +x gives 90. The result jumps between 180 and -180, so two headings must be
// compared through DeltaAngle.
float Heading(const rt::Transform& t) { return std::atan2(t.Forward().x, t.Forward().z) * rt::kRad2Deg; }

TEST(CarDriverTest, ALoopedRouteIsDrivenRoundInOrderWithinTheCarsLimits) {
  // A square 40 m a side; the car starts on its south edge facing away from the first corner.
  DriveScene s({{20, 0, 0}, {20, 0, 40}, {-20, 0, 40}, {-20, 0, 0}}, true, {0, 0, 0}, 180);
  std::vector<int> targets;
  float lastHeading = Heading(s.car->transform());
  float widestTurn = 0, topSpeed = 0, farthestOut = 0;
  for (int frame = 0; frame < 60 / kFrame; ++frame) {
    // Frames are run singly, not through RunFor, because the limits below must hold between each
    // frame and the next.
    s.engine.Frame(kFrame);
    // Only changes of target are kept, so the list reads 0, 1, 2, 3, 0, ... however many frames
    // each leg takes.
    if (targets.empty() || targets.back() != s.driver->TargetIndex()) targets.push_back(s.driver->TargetIndex());
    const float heading = Heading(s.car->transform());
    widestTurn = std::max(widestTurn, std::abs(rt::DeltaAngle(lastHeading, heading)));
    lastHeading = heading;
    topSpeed = std::max(topSpeed, s.driver->SpeedMPS());
    const rt::Vec3 p = s.At();
    // The square spans x from -20 to 20 and z from 0 to 40. Each term is the distance past one
    // side (x covers two) and is negative inside: at (21, 0, 5) they are 1, -35 and -5, so the car
    // is 1 m out.
    farthestOut = std::max({farthestOut, std::abs(p.x) - 20, p.z - 40, -p.z});
    EXPECT_FLOAT_EQ(p.y, 0) << "the car keeps its own height";
  }
  ASSERT_GE(targets.size(), 6u) << "a minute is more than a lap";
  for (size_t i = 0; i < targets.size(); ++i) {
    EXPECT_EQ(targets[i], static_cast<int>(i % 4)) << "corner " << i << " comes in route order, round and round";
  }
  // The small allowance covers float round-off in taking the heading back out of the rotation.
  EXPECT_LE(widestTurn, s.driver->turnRateDPS * kFrame + 1e-3f) << "no frame turns faster than the turn rate";
  EXPECT_FLOAT_EQ(topSpeed, s.driver->topSpeedMPS) << "it cruises at its top speed, never above";
  EXPECT_LT(farthestOut, 3) << "it keeps close to the square, corners and all (m outside it)";
}

TEST(CarDriverTest, AnOpenRouteEndsWithTheCarStoppedByItsLastPoint) {
  DriveScene s({{0, 0, 30}, {20, 0, 60}}, false);
  s.RunFor(30);
  EXPECT_TRUE(s.driver->Finished());
  EXPECT_FLOAT_EQ(s.driver->SpeedMPS(), 0);
  // Braking from speed v at a steady rate a takes v * v / (2 * a) metres; 10 m/s at 5 m/s² would
  // need 10 m. The car may start braking reachedM before the point, so the two distances together
  // bound where it can halt, with half a metre to spare.
  const float stoppingM = s.driver->topSpeedMPS * s.driver->topSpeedMPS / (2 * s.driver->brakingMPS2);
  EXPECT_LT(rt::Distance(s.At(), {20, 0, 60}), s.driver->reachedM + stoppingM + 0.5f) << "it halts just past the last point";
  const rt::Vec3 stopped = s.At();
  s.RunFor(2);
  EXPECT_EQ(s.At(), stopped) << "and stays there";
}

TEST(CarDriverTest, SwitchedOffTheCarBrakesToAStopAndSwitchedOnDrivesOn) {
  DriveScene s({{0, 0, 200}}, false);
  s.RunFor(6);
  // An ASSERT, because the braking times below are worked out from top speed and mean nothing if
  // the car is slower.
  ASSERT_FLOAT_EQ(s.driver->SpeedMPS(), s.driver->topSpeedMPS) << "after 6 s the car cruises";
  s.driver->isDriving = false;
  const float stopS = s.driver->topSpeedMPS / s.driver->brakingMPS2;
  s.RunFor(stopS * 0.5f);
  EXPECT_NEAR(s.driver->SpeedMPS(), s.driver->topSpeedMPS * 0.5f, 0.2f) << "halfway through its braking, half its speed";
  // The extra 0.1 s is five frames, which makes up for both halves being rounded to whole frames.
  s.RunFor(stopS * 0.5f + 0.1f);
  EXPECT_FLOAT_EQ(s.driver->SpeedMPS(), 0) << "braked to a stop";
  const rt::Vec3 stopped = s.At();
  s.RunFor(2);
  EXPECT_EQ(s.At(), stopped) << "switched off, it stays put";
  s.driver->isDriving = true;
  s.RunFor(2);
  EXPECT_GT(s.At().z, stopped.z + 2) << "switched on again it drives on";
}

TEST(CarDriverTest, AKinematicCarShovesALooseBoxOutOfItsWay) {
  DriveScene s({{0, 0, 100}}, false);
  auto* body = s.car->AddComponent<rt::Rigidbody>();
  body->SetIsKinematic(true);
  rt::BoxCollider* shape = s.car->AddComponent<rt::BoxCollider>();
  shape->SetSize({2, 2, 4});
  shape->SetCenter({0, 1, 0});
  rt::GameObject* box = s.engine.CreateObject("Box");
  // Its centre is 0.6 m to the side, within the car's half width of 1 m, so the car must hit it,
  // though not squarely.
  box->transform().SetPosition({0.6f, 0.5f, 20});
  box->AddComponent<rt::BoxCollider>();
  box->AddComponent<rt::Rigidbody>()->SetMass(20);
  s.RunFor(8);
  // The box lay at z = 20, so passing 40 means the car drove well beyond it and did not stop
  // against it.
  EXPECT_GT(s.At().z, 40) << "the box did not hold the car up";
  const rt::Vec3 shoved = box->transform().Position();
  EXPECT_GT(rt::Distance(shoved, {0.6f, 0.5f, 20}), 1) << "the box was pushed from where it lay";
}

}  // namespace
