// The bundled quad bike ridden as a player rides it: on-screen buttons or keys set the riding
// input, the bike's own driving controller turns it into commands, and the body, the wheels
// and the physics world do the rest. Boost, the brakes and hills are measured in metres and
// seconds and judged against what a rider expects.

#include "BikeScene.h"
#include "DrivingSupport.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/SphereCollider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

using namespace vehicletest;
using game::VehiclesInputType;
using rt::Vec3;

namespace {

using Kind = VehiclesInputType;

// The bundled bike with a full set of riding buttons, settled on its wheels for 1 s. On a
// phone the buttons are the only input; elsewhere the keys are read every frame.
class Ride : public BikeScene {
 public:
  RidingButtons buttons{engine, RidingButtons::All()};
  rt::InputSystem& input = engine.Get<rt::InputSystem>();
  InputJournal announced{*controller};

  explicit Ride(float slopeDeg = 0, bool onPhone = false) : BikeScene(slopeDeg) {
    game::CrossPlatformControl::isMobile() = onPhone;
    RunFor(1);
    announced.Take();
  }
  // Holds `key` until the bike rolls at `speedMPS` or `seconds` have passed; the time taken (s).
  float HoldUntilSpeed(rt::Key key, float speedMPS, float seconds) {
    input.PressKey(key);
    return RunUntil(seconds, [&] { return ForwardSpeed() >= speedMPS; });
  }
  static bool Announced(const std::vector<Kind>& seen, Kind kind) {
    return std::find(seen.begin(), seen.end(), kind) != seen.end();
  }
};

TEST(RideTest, OnScreenButtonsRideTheBikeThroughItsController) {
  Ride ride(0, true);
  ASSERT_TRUE(ride.controller->IsEnabled()) << "the bundled bike rides with its controller on";
  BrakeJournal starts(game::VehicleInput::StartBreak());

  ride.buttons.Press(Kind::Gas);
  ride.RunFor(2);
  EXPECT_GT(ride.ForwardSpeed(), 4.5f) << "2 s on the Gas button should roll the bike at about 5 m/s";
  EXPECT_LT(std::fabs(ride.Heading()), 3) << "straight ahead";
  EXPECT_EQ(ride.announced.Take(), std::vector<Kind>(100, Kind::Gas)) << "Gas announced in every step";

  const float beforeBoost = ride.ForwardSpeed();
  ride.buttons.Release(Kind::Gas);
  ride.buttons.Press(Kind::ForceAccelerate);
  ride.RunFor(1);
  ride.buttons.Release(Kind::ForceAccelerate);
  EXPECT_GT(ride.ForwardSpeed(), beforeBoost + 2.5f)
      << "1 s on the boost button alone speeds the bike up from " << beforeBoost << " m/s by more than 2.5 m/s";
  EXPECT_EQ(ride.announced.Take(), std::vector<Kind>(50, Kind::ForceAccelerate));

  ride.buttons.Press(Kind::Gas);
  ride.buttons.Press(Kind::LeftSteering);
  ride.RunFor(1.5f);
  ride.buttons.Release(Kind::LeftSteering);
  ride.buttons.Release(Kind::Gas);
  EXPECT_LT(ride.Heading(), -30) << "1.5 s on the Left button at speed should turn the bike more than 30 degrees left";
  EXPECT_GT(ride.Upright(), 0.95f) << "and keep it on its wheels";
  EXPECT_TRUE(ride.Announced(ride.announced.Take(), Kind::RightSteering))
      << "the left button's steering is announced the mirrored way, as the rider expects";

  const Vec3 brakeAt = ride.Position();
  const float brakeFrom = ride.ForwardSpeed();
  ride.buttons.Press(Kind::BackBrake);
  EXPECT_EQ(starts.Take(), std::vector<bool>{false}) << "the rear brake button announces its press";
  const float stopS = ride.RunUntil(6, [&] { return ride.ForwardSpeed() < 0.1f; });
  const float stopM = rt::Distance(brakeAt, ride.Position());
  RecordProperty("rearBrakeButtonFromMPS", std::to_string(brakeFrom));
  RecordProperty("rearBrakeButtonStopM", std::to_string(stopM));
  EXPECT_LT(stopS, 4.5f) << "the rear brake button should stop the bike from " << brakeFrom << " m/s within 4.5 s";
  EXPECT_LT(stopM, 20) << "and within 20 m";
  ride.RunFor(0.5f);
  ride.buttons.Release(Kind::BackBrake);
  EXPECT_LT(std::fabs(ride.ForwardSpeed()), 0.1f) << "it stays stopped";

  ride.buttons.Press(Kind::BackGas);
  ride.RunFor(2);
  ride.buttons.Release(Kind::BackGas);
  EXPECT_LT(ride.ForwardSpeed(), -4) << "2 s on the BackGas button should reverse the bike at more than 4 m/s";
  EXPECT_TRUE(ride.Announced(ride.announced.Take(), Kind::BackGas));

  // The front wheels are free-rolling: the front brake holds them with their axle motors.
  game::Wheel& frontWheel = *ride.vehicle->wheels.front();
  ASSERT_TRUE(frontWheel.steering) << "the first wheel is a front wheel";
  ride.buttons.Press(Kind::FrontBrake);
  EXPECT_TRUE(frontWheel.joint->useMotor()) << "pressed, the front brake engages the front axle motors";
  const float frontStopS = ride.RunUntil(6, [&] { return ride.ForwardSpeed() > -0.1f; });
  EXPECT_LT(frontStopS, 5) << "the front brake stops the reversing bike within 5 s";
  ride.buttons.Release(Kind::FrontBrake);
  EXPECT_FALSE(frontWheel.joint->useMotor()) << "released, the front wheels roll freely again";
}

TEST(RideTest, BoostReachesTenMetresPerSecondSoonerThanThrottle) {
  // From rest on flat ground, a key held for 6 s.
  struct Run {
    const char* name;  // of its recorded measurements
    const char* what;
    rt::Key key;
    float toTenS = 0;      // time to 10 m/s (s)
    float after6sMPS = 0;  // speed after 6 s (m/s)
  } runs[] = {{"throttle", "throttle (W)", rt::Key::W}, {"boost", "boost (E)", rt::Key::E}};
  std::ostringstream table;
  for (Run& r : runs) {
    Ride ride;
    r.toTenS = ride.HoldUntilSpeed(r.key, 10, 6);
    ride.RunFor(6 - r.toTenS);
    r.after6sMPS = ride.ForwardSpeed();
    table << r.what << ": 10 m/s after " << r.toTenS << " s, " << r.after6sMPS << " m/s after 6 s; ";
    RecordProperty(std::string(r.name) + "ToTenS", std::to_string(r.toTenS));
    RecordProperty(std::string(r.name) + "After6sMPS", std::to_string(r.after6sMPS));
  }
  const Run& throttle = runs[0];
  const Run& boost = runs[1];
  EXPECT_LT(throttle.toTenS, 4.2f) << table.str() << "throttle alone reaches 10 m/s within 4.2 s";
  EXPECT_NEAR(throttle.after6sMPS, 15, 0.4f) << table.str() << "and the 15 m/s top speed within 6 s";
  EXPECT_LT(boost.toTenS, throttle.toTenS - 0.8f) << table.str() << "boost gets there at least 0.8 s sooner";
  // The commanded speed jumps to the top in three steps; the wheels hand the top itself to
  // their motors, so boost runs the bike as fast as throttle does.
  EXPECT_NEAR(boost.after6sMPS, 15, 0.4f) << table.str() << "and holds the bike at the 15 m/s top speed";
}

TEST(RideTest, RiddenIntoAWalkingHerdTheBikeIsStoppedAndPushedBackByTheGazellesItMeets) {
  // Three gazelles' hit zones (a 0.5 x 0.6 x 1.2 m body box and a head ball on objects of
  // their own, no body), side by side and overlapping one another, walk at 1 m/s towards the
  // bike riding at them from 14 m away.
  Ride s;
  constexpr float kWalkMPS = 1;
  std::vector<rt::GameObject*> herd;
  for (float x : {-0.4f, 0.0f, 0.4f}) {
    rt::GameObject* gazelle = s.engine.CreateObject("Gazelle");
    gazelle->transform().SetPosition({x, 0, 14});
    gazelle->transform().SetRotation(rt::Euler(0, 180, 0));
    rt::GameObject* body = s.engine.CreateObject("Body", &gazelle->transform());
    body->transform().SetLocalPosition({0, 0.8f, 0});
    body->AddComponent<rt::BoxCollider>()->SetSize({0.5f, 0.6f, 1.2f});
    rt::GameObject* head = s.engine.CreateObject("Head", &gazelle->transform());
    head->transform().SetLocalPosition({0, 1.3f, 0.7f});
    head->AddComponent<rt::SphereCollider>()->SetRadius(0.18f);
    herd.push_back(gazelle);
  }
  auto walk = [&] {
    for (rt::GameObject* g : herd) g->transform().Translate({0, 0, -kWalkMPS * BikeScene::kFrame}, rt::Space::World);
  };
  auto gap = [&] { return herd[1]->transform().Position().z - s.Position().z; };  // m, herd ahead of the bike
  s.input.PressKey(rt::Key::W);
  float fastest = 0, closest = 100, met = -1, zAt3S = 0;
  for (int frame = 1; frame <= 250; ++frame) {
    walk();
    s.engine.Frame(BikeScene::kFrame);
    fastest = std::max(fastest, s.ForwardSpeed());
    closest = std::min(closest, gap());
    if (met < 0 && s.ForwardSpeed() < fastest - 2) met = static_cast<float>(frame) * BikeScene::kFrame;
    if (frame == 150) zAt3S = s.Position().z;
  }
  // The zones have no body to take a push: they stand like walls that walk, and the contacts
  // put the bike back out of them step by step.
  const float pushedBackM = zAt3S - s.Position().z;
  RecordProperty("fastestMPS", std::to_string(fastest));
  RecordProperty("metS", std::to_string(met));
  RecordProperty("closestM", std::to_string(closest));
  RecordProperty("pushedBackM", std::to_string(pushedBackM));
  EXPECT_GT(fastest, 5) << "the bike gets up to speed before it meets the herd";
  EXPECT_GT(met, 0) << "and is stopped short when it does";
  EXPECT_GT(closest, 0.9f) << "its nose never gets inside the gazelles' bodies (their centres 0.6 m in)";
  EXPECT_NEAR(pushedBackM, 2 * kWalkMPS, 0.2f) << "from 3 s to 5 s the herd pushes it back at its own pace";
}

TEST(RideTest, BrakesStopTheBikeFromTenMetresPerSecond) {
  // Full throttle (W) up to 10 m/s on flat ground, then W released and the brake key held.
  struct Case {
    const char* name;  // of its recorded measurements
    const char* what;
    rt::Key key;  // Key::None: nothing held
    float withinM, withinS;
  } cases[] = {
      {"rearBrake", "the rear brake (B)", rt::Key::B, 18, 3.8f},
      {"frontBrake", "the front brake (F)", rt::Key::F, 12, 5},
      {"coasting", "letting go (nothing held)", rt::Key::None, 35, 12},
  };
  float rearM = 0, coastM = 0;
  for (const Case& c : cases) {
    Ride ride;
    ASSERT_LT(ride.HoldUntilSpeed(rt::Key::W, 10, 6), 6) << c.what << ": the bike should reach 10 m/s first";
    ride.input.ReleaseKey(rt::Key::W);
    if (c.key != rt::Key::None) ride.input.PressKey(c.key);
    const Vec3 from = ride.Position();
    const float stopS = ride.RunUntil(15, [&] { return ride.ForwardSpeed() < 0.1f; });
    const float stopM = rt::Distance(from, ride.Position());
    RecordProperty(std::string(c.name) + "StopM", std::to_string(stopM));
    RecordProperty(std::string(c.name) + "StopS", std::to_string(stopS));
    EXPECT_LT(stopM, c.withinM) << c.what << " should stop the bike from 10 m/s within " << c.withinM << " m, took "
                                << stopM << " m";
    EXPECT_LT(stopS, c.withinS) << c.what << ": and within " << c.withinS << " s";
    EXPECT_LT(std::fabs(ride.Heading()), 8) << c.what << ": in a straight line";
    if (c.key == rt::Key::B) rearM = stopM;
    if (c.key == rt::Key::None) coastM = stopM;
  }
  EXPECT_LT(rearM, 0.7f * coastM) << "the rear brake stops the bike in well under the distance it coasts";
}

TEST(RideTest, TheBikeClimbsSlopesOnFullThrottle) {
  // 4 s of W from standing on a slope that rises straight ahead.
  struct Case {
    float slopeDeg;
    float minSpeedMPS;  // up the slope after 4 s
    float minRiseM;     // height gained (on the flat: no more than it settles)
  } cases[] = {{0, 10, -0.05f}, {10, 7, 2}, {20, 1.8f, 0.7f}};
  for (const Case& c : cases) {
    Ride ride(c.slopeDeg);
    const Vec3 start = ride.Position();
    ride.input.PressKey(rt::Key::W);
    ride.RunFor(4);
    const float rise = ride.Position().y - start.y;
    RecordProperty("climb" + std::to_string(static_cast<int>(c.slopeDeg)) + "MPS", std::to_string(ride.ForwardSpeed()));
    EXPECT_GT(ride.ForwardSpeed(), c.minSpeedMPS)
        << "on a " << c.slopeDeg << " degree slope 4 s of full throttle should get the bike going at " << c.minSpeedMPS
        << " m/s or more";
    EXPECT_GE(rise, c.minRiseM) << "on " << c.slopeDeg << " degrees: a rise of at least " << c.minRiseM << " m";
    EXPECT_LT(std::fabs(ride.Heading()), 10) << "on " << c.slopeDeg << " degrees: straight on, within 10 degrees";
  }
}

TEST(RideTest, TheDrivenWheelsHoldTheBikeOnASlopeWithAndAfterTheRearBrake) {
  // Held by the rear axle motors at zero speed the bike does not stand quite still: it creeps
  // back a little. Free wheels would let it roll 7 m (10 degrees) or 15 m (20 degrees) in 3 s.
  struct Case {
    float slopeDeg;
    float maxCreepM;  // in 3 s
  } cases[] = {{10, 1.2f}, {20, 2}};
  for (const Case& c : cases) {
    Ride ride(c.slopeDeg);
    ride.input.PressKey(rt::Key::B);
    ride.RunFor(1);
    Vec3 from = ride.Position();
    ride.RunFor(3);
    const float braked = rt::Distance(from, ride.Position());
    ride.input.ReleaseKey(rt::Key::B);
    ride.RunFor(1);
    from = ride.Position();
    ride.RunFor(3);
    const float released = rt::Distance(from, ride.Position());
    const std::string slope = std::to_string(static_cast<int>(c.slopeDeg));
    RecordProperty("creepBraked" + slope + "M", std::to_string(braked));
    RecordProperty("creepReleased" + slope + "M", std::to_string(released));
    EXPECT_LT(braked, c.maxCreepM) << "on a " << c.slopeDeg << " degree slope the rear brake should hold the bike: "
                                   << "less than " << c.maxCreepM << " m in 3 s";
    EXPECT_LT(released, c.maxCreepM) << "on " << c.slopeDeg << " degrees, with the brake let go, the driven wheels "
                                     << "still hold it";
  }
}

}  // namespace
