// The bundled quad bike ridden over a course with its own driving controller on and its rider
// off (the bike alone is measured), keys held as a rider holds them: ridges, ramps, a side
// slope, the generated hills of the hunting level, parking on a slope and the top speeds.
// Each row is one situation and its verdict, said in metres, seconds and degrees.

#include "BikeScene.h"
#include "DrivingSupport.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/terrain/Terrain.h"
#include "support/BundledGame.h"
#include "vehicle/AngularAbsorber.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>

using namespace vehicletest;
using rt::Vec3;

namespace {

// What a ride showed: whether it passed, and the numbers that say why.
struct Verdict {
  bool ok = false;
  std::string why;
};

std::string Fixed(float value, int digits = 2) {
  std::ostringstream out;
  out.setf(std::ios::fixed);
  out.precision(digits);
  out << value;
  return out.str();
}

float TiltDeg(float upright) {
  return std::acos(std::clamp(upright, -1.0f, 1.0f)) * rt::kRad2Deg;
}

// Hold `key` while `down` holds and let it go otherwise, as a finger on a key does.
class Keys {
 public:
  explicit Keys(rt::Engine& engine) : input_(engine.Get<rt::InputSystem>()) {}
  void Hold(rt::Key key, bool down) {
    bool& held = held_[static_cast<size_t>(key) % kSlots];
    if (down && !held) input_.PressKey(key);
    if (!down && held) input_.ReleaseKey(key);
    held = down;
  }

 private:
  static constexpr size_t kSlots = 512;
  rt::InputSystem& input_;
  bool held_[kSlots] = {};
};

// The bundled bike on the test ground with the keyboard as its input, settled for 1 s.
class Ride : public BikeScene {
 public:
  // The keys are read by the riding buttons' input component, off the phone.
  RidingButtons buttons{engine, RidingButtons::All()};
  Keys keys{engine};
  float lowestUpright = 1;  // over the ride so far (1: upright)

  explicit Ride(float slopeDeg = 0, float headingDeg = 0) : BikeScene(slopeDeg, false, headingDeg) {
    game::CrossPlatformControl::isMobile() = false;
    RunFor(1);
  }
  // A static box of `size` (m) whose top face is centred at `top`, tilted nose up by `pitchDeg`.
  void Block(Vec3 top, Vec3 size, float pitchDeg = 0) {
    rt::GameObject* block = engine.CreateObject("Block");
    const rt::Quat tilt = rt::Euler(-pitchDeg, 0, 0);
    block->transform().SetPosition(top - tilt * Vec3{0, size.y / 2, 0});
    block->transform().SetRotation(tilt);
    auto* box = block->AddComponent<rt::BoxCollider>();
    box->SetSize(size);
    box->SetFriction(kGroundFriction);
  }
  // Throttle on below `speedMPS` and off above it, every frame.
  void Cruise(float speedMPS) { keys.Hold(rt::Key::W, ForwardSpeed() < speedMPS); }
  // Frames until `done` or `seconds`, with `rider` before each; tracks the lowest uprightness.
  float Ride_(
      float seconds, const std::function<void()>& rider, const std::function<bool()>& done = [] { return false; }) {
    return RunUntil(seconds, [&] {
      lowestUpright = std::min(lowestUpright, Upright());
      if (done()) return true;
      if (rider) rider();
      return false;
    });
  }
  // How far the farthest visible wheel is from its physical wheel now (m).
  float WheelsOffTheirBodies() const {
    float worst = 0;
    for (const rt::Ref<game::Wheel>& w : vehicle->wheels) {
      worst = std::max(worst, rt::Distance(w->transform().Position(), w->body->transform().Position()));
    }
    return worst;
  }
  // Swing of each arm from its mounted angle (degrees, + the wheel down).
  std::string ArmAngles() const {
    std::string out;
    for (auto* a : bike->GetComponentsInChildren<game::AngularAbsorber>()) {
      out += a->Name() + " " + Fixed(a->joint ? a->joint->Angle() : 0, 1) + " ";
    }
    return out;
  }
};

// Ridges `heightM` high, rounded (0.3 m radius), across the way every 2 m from 30 m on, ridden
// at `speedMPS` from a standing start.
Verdict OverRidges(float heightM, float speedMPS) {
  constexpr float kFirst = 30, kSpacing = 2, kRadius = 0.3f;
  constexpr int kCount = 20;
  Ride ride;
  for (int i = 0; i < kCount; ++i) {
    rt::GameObject* ridge = ride.engine.CreateObject("Ridge");
    ridge->transform().SetPosition({0, heightM - kRadius, kFirst + kSpacing * static_cast<float>(i)});
    auto* c = ridge->AddComponent<rt::CapsuleCollider>();
    c->SetRadius(kRadius);
    c->SetHeight(20);
    c->SetDirection(0);
    c->SetFriction(BikeScene::kGroundFriction);
  }
  const float lastRidge = kFirst + kSpacing * (kCount - 1);
  float offBody = 0;  // the visible wheels follow the physical ones, late in every frame (m)
  ride.Ride_(
      20,
      [&] {
        ride.Cruise(speedMPS);
        offBody = std::max(offBody, ride.WheelsOffTheirBodies());
      },
      [&] { return ride.Position().z > lastRidge + 5; });
  ride.keys.Hold(rt::Key::W, false);
  float lowest = ride.lowestUpright;
  ride.RunFor(2);
  Verdict v;
  v.ok = ride.Position().z > lastRidge + 5 && lowest > 0.75f && ride.Upright() > 0.95f && offBody < 0.05f;
  v.why = "reached " + Fixed(ride.Position().z, 1) + " m (last ridge at " + Fixed(lastRidge, 0) +
          " m), tilted at most " + Fixed(TiltDeg(lowest), 1) + " degrees, " + Fixed(TiltDeg(ride.Upright()), 1) +
          " degrees after stopping, a visible wheel at most " + Fixed(offBody * 100, 1) + " cm off its physical one";
  return v;
}

// A ramp rising 2 m at `slopeDeg` from 8 m ahead onto a plateau, taken on full throttle from
// a standing start.
Verdict UpARamp(float slopeDeg) {
  constexpr float kFoot = 8, kRise = 2;
  Ride ride;
  const float length = kRise / std::tan(slopeDeg * rt::kDeg2Rad);
  const float top = kFoot + length;
  const float along = kRise / std::sin(slopeDeg * rt::kDeg2Rad);
  ride.Block({0, kRise / 2, kFoot + length / 2}, {6, 1, along + 0.2f}, slopeDeg);
  ride.Block({0, kRise, top + 20}, {6, 1, 40});
  const float t = ride.Ride_(
      15, [&] { ride.keys.Hold(rt::Key::W, true); }, [&] { return ride.Position().z > top + 5; });
  Verdict v;
  v.ok = ride.Position().z > top + 5 && ride.Position().y > kRise && ride.lowestUpright > 0.5f && ride.Upright() > 0.9f;
  v.why = "at " + Fixed(t, 1) + " s the bike was " + Fixed(ride.Position().z - top, 1) + " m past the top, " +
          Fixed(ride.Position().y, 2) + " m up, at " + Fixed(ride.ForwardSpeed(), 1) + " m/s, tilted at most " +
          Fixed(TiltDeg(ride.lowestUpright), 1) + " degrees";
  return v;
}

// Standing across a `slopeDeg` side slope with the brake keys held for 3 s: it stays on its
// wheels and slides less than 5 cm.
Verdict ParkedAcross(float slopeDeg) {
  Ride ride(slopeDeg, 90);
  const Vec3 from = ride.Position();
  ride.Ride_(3, [&] {
    ride.keys.Hold(rt::Key::F, true);
    ride.keys.Hold(rt::Key::B, true);
  });
  const float moved = rt::Distance(from, ride.Position());
  const rt::Vec3 slopeUp = rt::Euler(-slopeDeg, 0, 0) * rt::vec::kUp;
  const float tilt = TiltDeg(rt::Dot(ride.bike->transform().Up(), slopeUp));
  Verdict v;
  v.ok = moved < 0.05f && tilt < 10;
  v.why = "moved " + Fixed(moved * 100, 1) + " cm in 3 s, " + Fixed(tilt, 1) +
          " degrees off the slope's normal; arms " + ride.ArmAngles();
  return v;
}

// Parked facing up a `slopeDeg` slope, both brake keys held: how far it moves in 3 s.
constexpr float kParkedCreepM = 0.05f;
Verdict ParkedOnSlope(float slopeDeg) {
  Ride ride(slopeDeg);
  ride.Ride_(1, [&] {
    ride.keys.Hold(rt::Key::F, true);
    ride.keys.Hold(rt::Key::B, true);
  });
  const Vec3 from = ride.Position();
  ride.RunFor(3);
  const float moved = rt::Distance(from, ride.Position());
  Verdict v;
  v.ok = moved < kParkedCreepM;
  v.why = "moved " + Fixed(moved * 100, 1) + " cm in 3 s";
  return v;
}

// The generated hills of the hunting level, crossed from their west edge eastwards on full
// throttle along a line `alongZ` of the way north, nothing steered: the bike has to get over
// every rise on its way.
Verdict OverTheHills(float alongZ) {
  constexpr float kFrame = BikeScene::kFrame;
  testsupport::BundledGame game;
  game.frame = kFrame;
  if (!game.PlayLevel(4)) return {false, "the hunting level did not load"};
  game.RunFor(0.1f);
  rt::Terrain* hills = rt::Terrain::Active();
  if (!hills) return {false, "the hunting level has no terrain"};
  RidingButtons buttons{game.engine, RidingButtons::All()};
  game::CrossPlatformControl::isMobile() = false;
  const Vec3 corner = hills->transform().Position();
  const Vec3 size = hills->size;
  const float z = corner.z + size.z * alongZ;
  Vec3 start{corner.x + 8, 0, z};
  start.y = hills->SampleHeight(start) + BikeScene::kAxleHeight + 0.1f;
  rt::Asset<rt::Template> quad = rt::LoadTemplate("QuadBike");
  rt::GameObject* bike = rt::Instantiate(quad, start, rt::Euler(0, 90, 0));
  // The bike alone, as on the rest of the course.
  if (rt::Transform* rider = bike->transform().Find("Rider")) rider->gameObject().SetActive(false);
  game.RunFor(1);
  Keys keys{game.engine};
  keys.Hold(rt::Key::W, true);
  const float finish = corner.x + size.x - 15;
  float lowest = 1, t = 0, climbed = 0, lastY = bike->transform().Position().y;
  while (t < 40 && bike->transform().Position().x < finish) {
    game.engine.Frame(kFrame);
    t += kFrame;
    const Vec3 p = bike->transform().Position();
    climbed += std::max(0.0f, p.y - lastY);
    lastY = p.y;
    lowest = std::min(lowest, rt::Dot(bike->transform().Up(), rt::vec::kUp));
  }
  const Vec3 end = bike->transform().Position();
  const float endTilt = TiltDeg(rt::Dot(bike->transform().Up(), rt::vec::kUp));
  Verdict v;
  v.ok = end.x >= finish && endTilt < 45;
  v.why = "after " + Fixed(t, 1) + " s the bike was " + Fixed(end.x - start.x, 1) +
          " m east of the start (the far edge at " + Fixed(finish - start.x, 0) + " m), had climbed " +
          Fixed(climbed, 1) + " m in all, tilted at most " + Fixed(TiltDeg(lowest), 1) + " degrees on the way and " +
          Fixed(endTilt, 1) + " at the edge";
  return v;
}

// Top speed on flat ground after 8 s of holding `key` (m/s).
float TopSpeed(rt::Key key) {
  Ride ride;
  ride.Ride_(8, [&] { ride.keys.Hold(key, true); });
  // Over the ground: under the boost the rider leans back and the nose rises a little.
  const Vec3 v = ride.body->Velocity();
  return std::hypot(v.x, v.z);
}

Verdict BoostTopsThrottle() {
  const float throttle = TopSpeed(rt::Key::W);
  const float boost = TopSpeed(rt::Key::E);
  Verdict v;
  // Both run at the same commanded top speed; the two rides may differ by a hair.
  v.ok = boost >= throttle - 0.02f;
  v.why = "boost " + Fixed(boost, 3) + " m/s, throttle " + Fixed(throttle, 3) + " m/s after 8 s";
  return v;
}

TEST(CourseTest, TheBundledBikeRidesTheCourse) {
  struct Row {
    const char* situation;
    std::function<Verdict()> ride;
  } rows[] = {
      {"ridges of 5 cm every 2 m at 8 m/s stay upright", [] { return OverRidges(0.05f, 8); }},
      {"ridges of 5 cm every 2 m at 12 m/s stay upright", [] { return OverRidges(0.05f, 12); }},
      {"ridges of 10 cm every 2 m at 8 m/s stay upright", [] { return OverRidges(0.10f, 8); }},
      {"ridges of 10 cm every 2 m at 12 m/s stay upright", [] { return OverRidges(0.10f, 12); }},
      {"ridges of 15 cm every 2 m at 8 m/s stay upright", [] { return OverRidges(0.15f, 8); }},
      {"ridges of 15 cm every 2 m at 12 m/s stay upright", [] { return OverRidges(0.15f, 12); }},
      {"a 10 degree ramp is climbed", [] { return UpARamp(10); }},
      {"a 20 degree ramp is climbed", [] { return UpARamp(20); }},
      {"a 30 degree ramp is climbed", [] { return UpARamp(30); }},
      {"a 30 degree side slope is held", [] { return ParkedAcross(30); }},
      {"the generated hills of the hunting level are crossed in the south", [] { return OverTheHills(0.2f); }},
      {"the generated hills of the hunting level are crossed in the middle", [] { return OverTheHills(0.5f); }},
      {"the generated hills of the hunting level are crossed in the north", [] { return OverTheHills(0.8f); }},
      {"parked with its brakes on a 10 degree slope it moves under 5 cm in 3 s", [] { return ParkedOnSlope(10); }},
      {"boost's top speed is at least throttle's", [] { return BoostTopsThrottle(); }},
  };
  for (const Row& row : rows) {
    const Verdict v = row.ride();
    RecordProperty(row.situation, v.why);
    EXPECT_TRUE(v.ok) << row.situation << ": " << v.why;
  }
}

}  // namespace
