// The rider's weight on the bundled bike: the front brake pitches the nose down, the boost
// lifts it, the anti-tip torque pulls back a nose past ±0.7, all turning round upside down;
// the rear brake holds a bike reversing fast; and the rider's lean against the bike's roll,
// never past its limit. Pitch rates are taken in free flight, where nothing but the rider
// turns the bike, and the same pitches are then ridden on the ground.

#include "RiderScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace ridertest;

namespace {

TEST(RiderPhysicsTest, ThePitchTorquesTurnTheBikeTheWayTheRiderLeansAndTurnRoundUpsideDown) {
  struct Case {
    const char* what;
    Vec3 euler;       // the bike's attitude in the air (degrees; x + is nose down, z 180 upside down)
    rt::Key key;      // held from the launch
    float speedMPS;   // along the bike's forward
    int sign;         // of the pitch rate about the bike's right axis, + nose down; 0: none
    bool tapped = false;  // the key let go after one frame
  } cases[] = {
      {"upright, front brake", {0, 0, 0}, rt::Key::F, 6, +1},
      {"upright, boost", {0, 0, 0}, rt::Key::E, 6, -1},
      {"upside down, front brake", {0, 0, 180}, rt::Key::F, 6, -1},
      {"upside down, boost", {0, 0, 180}, rt::Key::E, 6, +1},
      {"nose 50 degrees up, nothing held: the anti-tip torque", {-50, 0, 0}, rt::Key::None, 6, +1},
      {"nose 50 degrees down, nothing held: the anti-tip torque", {50, 0, 0}, rt::Key::None, 6, -1},
      {"upside down, nose 50 degrees up: the anti-tip torque turned round", {-50, 0, 180}, rt::Key::None, 6, -1},
      {"nose 30 degrees up: within the anti-tip limit", {-30, 0, 0}, rt::Key::None, 6, 0},
      {"front brake below 2.5 m/s", {0, 0, 0}, rt::Key::F, 2, 0},
      {"front brake tapped once: its torque stays until another input", {0, 0, 0}, rt::Key::F, 6, +1, true},
  };
  for (const Case& c : cases) {
    RiderScene s;
    s.RunFor(0.1f);
    s.bike->transform().SetPosition({0, 30, 0});
    s.bike->transform().SetRotation(rt::Euler(c.euler));
    s.RunFor(0.02f);
    s.Launch(s.bike->transform().Forward() * c.speedMPS);
    if (c.key != rt::Key::None) s.input.PressKey(c.key);
    if (c.tapped) {
      s.RunFor(0.02f);
      s.input.ReleaseKey(c.key);
    }
    s.RunFor(0.1f);
    const float rate = s.PitchRate();
    // The wheels settling on their joints after the launch turn the body by up to about
    // 0.15 rad/s; the rider's torques turn it some seven to ten times as fast.
    if (c.sign == 0) {
      EXPECT_LT(std::fabs(rate), 0.3f) << c.what << ": no pitch torque, the bike keeps its attitude";
    } else {
      EXPECT_GT(c.sign * rate, 0.9f) << c.what << ": after 0.1 s the bike pitches "
                                     << (c.sign > 0 ? "nose down" : "nose up") << " in its own frame, at "
                                     << rate << " rad/s";
    }
  }
}

TEST(RiderPhysicsTest, RiddenAtSpeedTheFrontBrakeDipsTheNoseAndTheBoostLiftsItUntilTheAntiTipHolds) {
  // From 9 m/s on flat ground, the key held for 2 s; the bike alone for comparison.
  struct Case {
    const char* what;
    rt::Key key;
    int sign;  // of the pitch sought: + nose up
  } cases[] = {{"the front brake (F)", rt::Key::F, -1}, {"the boost (E)", rt::Key::E, +1}};
  for (const Case& c : cases) {
    float extreme[2] = {0, 0};  // alone, ridden: the pitch furthest the sought way
    for (bool ridden : {false, true}) {
      vehicletest::BikeScene s(0, ridden);
      vehicletest::RidingButtons buttons{s.engine, vehicletest::RidingButtons::All()};
      game::CrossPlatformControl::isMobile() = false;
      auto& input = s.engine.Get<rt::InputSystem>();
      input.PressKey(rt::Key::W);
      ASSERT_LT(s.RunUntil(6, [&] { return s.ForwardSpeed() > 9; }), 6) << c.what << ": the bike reaches 9 m/s";
      input.ReleaseKey(rt::Key::W);
      input.PressKey(c.key);
      float& most = extreme[ridden];
      s.RunFor(2, [&] { most = std::max(most, c.sign * rt::Dot(s.bike->transform().Forward(), rt::vec::kUp)); });
      EXPECT_GT(s.Upright(), 0.5f) << c.what << (ridden ? ", ridden" : ", alone") << ": the bike stays on its wheels";
    }
    RecordProperty(std::string(c.key == rt::Key::F ? "frontBrake" : "boost") + "RiddenPitch", std::to_string(extreme[1]));
    EXPECT_LT(extreme[0], 0.1f) << c.what << ": the bike alone hardly pitches";
    EXPECT_GT(extreme[1], 0.5f) << c.what << ": the rider's weight pitches it well past 30 degrees";
    EXPECT_LT(extreme[1], 0.9f) << c.what << ": and the anti-tip torque catches it soon after 0.7 (44 degrees)";
  }
}

TEST(RiderPhysicsTest, TheLeanFollowsTheRollTheOtherWayWithinItsLimitAndHoldsOnTheSide) {
  // The bike held still (kinematic) at each roll for 3 s in turn; + rolls the right side up.
  struct Step {
    float rollDeg;
    float leanDeg;  // where the lean settles: -90 × sin(roll) within ±5, or held
    const char* what;
  } steps[] = {
      {0, 0, "level: no lean"},
      {2, -3.14f, "rolled 2 degrees: leans 3.1 degrees the other way"},
      {10, -5, "rolled 10 degrees: leans the most it may"},
      {-30, 5, "rolled 30 degrees the other way: the most the other way"},
      {85, 5, "on its side (up·world up below 0.2): holds the lean it had"},
      {0, 0, "level again: back to no lean"},
  };
  RiderScene s;
  s.body->SetIsKinematic(true);
  float most = 0;
  for (const Step& step : steps) {
    s.bike->transform().SetRotation(rt::Euler(0, 0, step.rollDeg));
    s.RunFor(3, [&] { most = std::max(most, std::fabs(s.rider->angleOfRoll)); });
    EXPECT_NEAR(s.rider->angleOfRoll, step.leanDeg, 0.05f) << step.what;
    EXPECT_NEAR(rt::Angle(s.rider->transform().LocalRotation(), rt::Euler(0, 0, s.rider->angleOfRoll)), 0, 0.01f)
        << step.what << ": the rider turns about its own z axis by the lean";
  }
  EXPECT_LE(most, s.rider->deltaAngleOfRoll) << "the lean never went past its limit";
}

TEST(RiderPhysicsTest, ReversingFastTheRiderHoldsTheRearBrake) {
  // 3 s of S from standing: going backwards faster than 2.5 m/s counts as sliding, and the
  // rider brakes it back; the bike alone reverses freely.
  float fastest[2] = {0, 0};  // alone, ridden (m/s backwards)
  for (bool ridden : {false, true}) {
    vehicletest::BikeScene s(0, ridden);
    vehicletest::RidingButtons buttons{s.engine, vehicletest::RidingButtons::All()};
    game::CrossPlatformControl::isMobile() = false;
    s.engine.Get<rt::InputSystem>().PressKey(rt::Key::S);
    s.RunFor(3, [&] { fastest[ridden] = std::max(fastest[ridden], -s.ForwardSpeed()); });
  }
  EXPECT_GT(fastest[0], 4) << "the bike alone reverses past 4 m/s";
  EXPECT_LT(fastest[1], 2.8f) << "ridden, it is held at about 2.5 m/s";
  EXPECT_GT(fastest[1], 2) << "but it does reverse";
}

}  // namespace
