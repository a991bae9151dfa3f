// The rider's pose on the bundled bike: hands on the grips and feet on the rests while the
// bike steers and pitches, elbows and knees bent towards their hints, the gaze ahead of the
// motion and never further than 20 m, the pose clip held at the frame the pitch asks for,
// and the rider left unposed (with a line saying why) when the bike's markers are wrong.

#include "RiderScene.h"

#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "rider/DriverPoseControl.h"
#include "vehicle/Steering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

using namespace ridertest;
using rt::AvatarIKGoal;
using rt::HumanBone;

namespace {

// A limb of the rider and what it reaches for.
struct Limb {
  const char* what;
  // The three joints run from the trunk outwards: Measure takes upper as the root of the limb,
  // lower as the elbow or knee between, and end as the hand or foot that has to reach the target.
  HumanBone upper, lower, end;
  // Pointers to members rather than transforms, so one constant table serves each scene: Measure
  // applies them to that scene's own pose component.
  rt::Ref<rt::Transform> game::DriverPoseControl::*target;
  rt::Ref<rt::Transform> game::DriverPoseControl::*hint;
};
// The steering test walks this table with fixed arrays and loops of four, so a limb added here
// needs those widened too.
constexpr Limb kLimbs[] = {
    {"right hand", HumanBone::RightUpperArm, HumanBone::RightLowerArm, HumanBone::RightHand,
     &game::DriverPoseControl::rightHand, &game::DriverPoseControl::rightElbow},
    {"left hand", HumanBone::LeftUpperArm, HumanBone::LeftLowerArm, HumanBone::LeftHand,
     &game::DriverPoseControl::leftHand, &game::DriverPoseControl::leftElbow},
    {"right foot", HumanBone::RightUpperLeg, HumanBone::RightLowerLeg, HumanBone::RightFoot,
     &game::DriverPoseControl::rightFoot, &game::DriverPoseControl::rightKnee},
    {"left foot", HumanBone::LeftUpperLeg, HumanBone::LeftLowerLeg, HumanBone::LeftFoot,
     &game::DriverPoseControl::leftFoot, &game::DriverPoseControl::leftKnee},
};

// The part of `v` across the unit line `axis`, unit length.
Vec3 Across(Vec3 v, Vec3 axis) { return rt::Normalized(v - axis * rt::Dot(v, axis)); }

// A rider scene with the parts of the pose already looked up. The constructor throws when one is
// missing, because gtest's ASSERT macros cannot be used in a constructor; a test that gets its
// scene may use the three pointers without checking them.
class PoseScene : public RiderScene {
 public:
  game::DriverPoseControl* pose = nullptr;
  rt::Animator* animator = nullptr;
  game::Steering* steering = nullptr;

  explicit PoseScene(float slopeDeg = 0) : RiderScene(slopeDeg) {
    pose = rider->GetComponent<game::DriverPoseControl>();
    animator = rider->GetComponent<rt::Animator>();
    steering = vehicle->steering.Get();
    if (!pose || !animator || !steering) throw std::runtime_error("the bundled rider lost its pose");
  }

  // How far the limb's end is from its target (m) and how well its middle joint lies on the
  // hint's side of the root-to-end line (1: in the plane through the hint).
  struct Reach {
    float miss = 0;
    // Runs from 1, with the joint bent straight towards the hint, through 0, bent square to it,
    // down to -1, bent the opposite way.
    float bend = 0;
  };
  // Only directions across the limb count for the bend, so the hint's distance does not matter.
  // With the root at the origin, the end at (0, -2, 0), the joint at (0, -1, 0.3) and the hint at
  // (0, -1, 2), both directions across come out as (0, 0, 1) and the bend is 1. A fully straight
  // limb has no direction across, so the bend means something only while the joint is off the
  // line.
  Reach Measure(const Limb& limb) const {
    const Vec3 root = animator->GetBoneTransform(limb.upper)->Position();
    const Vec3 joint = animator->GetBoneTransform(limb.lower)->Position();
    const Vec3 end = animator->GetBoneTransform(limb.end)->Position();
    const Vec3 along = rt::Normalized(end - root);
    return {rt::Distance(end, (pose->*limb.target)->Position()),
            rt::Dot(Across(joint - root, along), Across((pose->*limb.hint)->Position() - root, along))};
  }
};

// Each case rides in a scene of its own and keeps the worst reach seen during 1.5 s of steering,
// so a hand that slips for a moment fails the case even if it finds the grip again.
TEST(DriverPoseTest, HandsAndFeetStayOnTheBarsAndRestsWhileTheBikeSteersAndPitches) {
  struct Case {
    const char* what;
    float slopeDeg;  // ground rising ahead
    rt::Key steer;   // held with the throttle after 1 s
    // The zero default marks a case that stays on the ground. A negative x turns the nose up, a
    // positive one turns it down.
    Vec3 air{0, 0, 0};  // set: the bike thrown up at this attitude (degrees) instead
  } cases[] = {
      {"on the flat, steering hard left", 0, rt::Key::A},
      {"on the flat, steering hard right", 0, rt::Key::D},
      {"climbing a 20 degree hill, steering right", 20, rt::Key::D},
      {"running down a 20 degree hill, steering left", -20, rt::Key::A},
      {"in the air nose 45 degrees up, steering left", 0, rt::Key::A, {-45, 0, 0}},
      {"in the air nose 45 degrees down, steering right", 0, rt::Key::D, {45, 0, 0}},
  };
  for (const Case& c : cases) {
    PoseScene s(c.slopeDeg);
    s.input.PressKey(rt::Key::W);
    if (c.air != Vec3{0, 0, 0}) {
      s.RunFor(0.2f);
      s.bike->transform().SetPosition(s.Position() + Vec3{0, 20, 0});
      s.bike->transform().SetRotation(rt::Euler(c.air));
      // Forward() is read after the new rotation is set, so the launch goes along the tilted nose.
      // In the other order it would follow the way the bike faced on the ground.
      s.Launch(s.bike->transform().Forward() * 6.0f);
    }
    s.RunFor(0.3f);
    s.input.PressKey(c.steer);
    // The misses start at 0 and grow, the bends start at 1, the most a product of two unit vectors
    // can be, and shrink. Had the callback not run, these would still pass, but steered would stay
    // 0 and fail its check below.
    float worstMiss[4] = {}, worstBend[4] = {1, 1, 1, 1}, steered = 0;
    // Lowest and highest pose time seen. They start at the opposite ends of 0..1 so that the first
    // sample replaces both.
    float poseTimes[2] = {1, 0};
    s.RunFor(1.5f, [&] {
      // The size without the sign, so that left and right turns meet the same limit.
      steered = std::max(steered, std::fabs(s.steering->rotation));
      poseTimes[0] = std::min(poseTimes[0], s.pose->animTime);
      poseTimes[1] = std::max(poseTimes[1], s.pose->animTime);
      for (int i = 0; i < 4; ++i) {
        const PoseScene::Reach r = s.Measure(kLimbs[i]);
        worstMiss[i] = std::max(worstMiss[i], r.miss);
        worstBend[i] = std::min(worstBend[i], r.bend);
      }
    });
    EXPECT_GT(steered, 20) << c.what << ": the handlebar turned near full lock";
    for (int i = 0; i < 4; ++i) {
      EXPECT_LT(worstMiss[i], 0.02f) << c.what << ": the " << kLimbs[i].what << " stays within 2 cm of its target";
      EXPECT_GT(worstBend[i], 0.99f) << c.what << ": the " << kLimbs[i].what
                                     << "'s elbow or knee bends towards its hint";
    }
    if (c.air.x != 0) {
      // Nose up holds the clip near its start, nose down near its end.
      const float held = c.air.x < 0 ? poseTimes[0] : 1 - poseTimes[1];
      EXPECT_LT(held, 0.35f) << c.what << ": the pose time follows the pitch (" << poseTimes[0] << ".."
                             << poseTimes[1] << ")";
    }
  }
}

TEST(DriverPoseTest, TheGazeLeadsAlongTheMotionButNeverFurtherThan20m) {
  PoseScene s;
  s.RunFor(0.2f);
  // Thrown along +x at 60 m/s: the look-at point is 20 m ahead along the motion.
  s.bike->transform().SetPosition({0, 40, 0});
  // The bike sets out facing +z, so a throw along +x separates the direction of motion from the
  // direction of the nose. A gaze that merely followed the nose would fail the angle check.
  s.Launch({60, 0, 0});
  float furthest = 0;
  s.RunFor(0.5f, [&] {
    // Taken from the bike's position, which is also where the 20 m limit is measured from; the
    // head check further down measures from the head instead.
    const Vec3 ahead = s.animator->GetLookAtPosition() - s.Position();
    furthest = std::max(furthest, rt::Magnitude(ahead));
    EXPECT_LT(rt::Angle(ahead, s.body->Velocity()), 3) << "the look-at point lies along the motion";
  });
  EXPECT_LE(furthest, game::DriverPoseControl::kLookAhead + 1e-3f) << "however fast the bike goes";
  // The largest distance over the half second is compared, so together with the upper limit this
  // pins the cap from both sides.
  EXPECT_GT(furthest, game::DriverPoseControl::kLookAhead - 0.05f) << "a fast bike looks the full 20 m ahead";
  EXPECT_EQ(s.animator->GetLookAtWeights().weight, 0.5f);

  // The head turns towards it, by half the way at most.
  const rt::Transform* head = s.animator->GetBoneTransform(HumanBone::Head);
  const Vec3 toPoint = s.animator->GetLookAtPosition() - head->Position();
  // A comparison instead of a fixed angle: the head has only part of the turn to make, so it has
  // to end up nearer the point than the bike's nose, not on it.
  EXPECT_LT(rt::Angle(head->Forward(), toPoint), rt::Angle(s.bike->transform().Forward(), toPoint))
      << "the head faces the look-at point more than the bike does";
}

// Recomputes the pose time next to the component, one frame at a time, from the pitch and the
// previous time. A change to the smoothing rate or to the range formula in the component has to be
// made here as well.
TEST(DriverPoseTest, ThePoseTimeFollowsThePitchStepByStepAndSettlesWhereTheRangeSays) {
  struct Case {
    float slopeDeg;
    float min01, max01;
  } cases[] = {{0, 0, 1}, {20, 0, 1}, {-20, 0, 1}, {0, 0.2f, 0.8f}, {-25, 0.2f, 0.8f}, {25, 0.3f, 0.9f}};
  for (const Case& c : cases) {
    PoseScene s(c.slopeDeg);
    s.pose->min01 = c.min01;
    s.pose->max01 = c.max01;
    const std::string what = "slope " + std::to_string(c.slopeDeg) + ", range " + std::to_string(c.min01) + ".." +
                             std::to_string(c.max01);
    auto wanted = [&](float pitch) {
      // The division spreads the pitch over the range and the clamp then cuts it off. On level
      // ground a range of 0..1 gives 0.5, but 0.2..0.8 gives 0.5 / 0.6 = 0.83, cut to 0.8. The
      // formula needs max01 above min01: equal values would divide by zero.
      return std::clamp((0.5f - pitch) / (c.max01 - c.min01), c.min01, c.max01);
    };
    for (int frame = 0; frame < 60; ++frame) {
      // The time and the pitch must both be read before the frame runs, since the frame changes
      // them. Starting again from the real time also keeps rounding errors from adding up over the
      // 60 frames.
      const float before = s.pose->animTime;
      const float pitch = s.Pitch();  // what the next fixed step reads
      s.RunFor(vehicletest::BikeScene::kFrame);
      // With frames of 0.02 s each step closes 0.02 * 15 = 0.3 of the gap: from 0 towards 0.5 the
      // time goes to 0.15, then 0.255. After 60 frames at a steady pitch practically nothing of
      // the gap is left.
      const float expected = before + (wanted(pitch) - before) * vehicletest::BikeScene::kFrame * 15;
      ASSERT_NEAR(s.pose->animTime, expected, 1e-5f) << what << ", frame " << frame;
      const rt::AnimatorStateInfo held = s.animator->GetCurrentAnimatorStateInfo(0);
      ASSERT_TRUE(held.IsName("FrontBack")) << what;
      ASSERT_EQ(held.normalizedTime, s.pose->animTime) << what << ": the clip is held at the pose time";
    }
    EXPECT_NEAR(s.pose->animTime, wanted(s.Pitch()), 1e-3f) << what << ": settled after 1.2 s";
  }
}

// The bundled bike with its prototype changed by `edit` before it is copied, on flat ground.
struct EditedBike {
  rt::Engine engine;
  // Being a member, the capture is in place before the constructor's body runs, so it also holds
  // lines logged while the bike is copied.
  rt::LogCapture log;
  game::DriverPoseControl* pose = nullptr;
  rt::Animator* animator = nullptr;

  explicit EditedBike(const std::function<void(rt::Transform& bike)>& edit) {
    rt::GameObject* ground = engine.CreateObject("Ground");
    // A box 1 m thick centred at -0.5 has its top at y = 0, the level the axle height is counted
    // from.
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<rt::BoxCollider>()->SetSize({100, 1, 100});
    rt::Asset<rt::Template> quad = rt::LoadTemplate("QuadBike");
    // The edit has to come before Instantiate, so that the copied pose component meets the changed
    // markers from its very start.
    edit(quad.get()->Root()->transform());
    rt::GameObject* bike = rt::Instantiate(quad, {0, vehicletest::BikeScene::kAxleHeight, 0}, rt::Identity());
    pose = bike->GetComponentInChildren<game::DriverPoseControl>();
    animator = pose ? pose->GetComponent<rt::Animator>() : nullptr;
    engine.RunFrames(5, vehicletest::BikeScene::kFrame);
  }
  bool Logged(const std::string& text) const {
    for (const rt::LogEntry& e : log.Entries()) {
      if (e.text.find(text) != std::string::npos) return true;
    }
    return false;
  }
};

TEST(DriverPoseTest, MissingHintsAreLeftAloneAndBrokenMarkersSwitchThePoseOffWithALine) {
  struct Case {
    const char* what;
    std::function<void(rt::Transform&)> edit;
    const char* line;  // empty: the pose stays on
  } cases[] = {
      {"no left elbow or right knee marker",
       [](rt::Transform& bike) {
         // Markers are looked up by path, so a new name hides one from the lookup while the object
         // itself stays in the bike.
         bike.Find("DriverIK/LeftElbow")->gameObject().name = "Spare";
         bike.Find("DriverIK/RightKnee")->gameObject().name = "Spare";
       },
       ""},
      {"a hand pivot without its target",
       [](rt::Transform& bike) { bike.Find("DriverIK/LeftHandPivot")->DetachChildren(); },
       "DriverIK/LeftHandPivot has no child to reach for"},
      {"no foot pivot",
       [](rt::Transform& bike) { bike.Find("DriverIK/RightFootPivot")->gameObject().name = "Spare"; },
       "DriverIK/RightFootPivot is missing"},
      {"no DriverIK at all", [](rt::Transform& bike) { bike.Find("DriverIK")->gameObject().name = "Spare"; },
       "has no child named DriverIK"},
      {"an empty pose range",
       [](rt::Transform& bike) {
         // The width of the range is the divisor in the pose time formula, so an empty range has
         // to be refused before it is used.
         bike.gameObject().GetComponentInChildren<game::DriverPoseControl>(true)->max01 = 0;
       },
       "max01 must differ from min01"},
  };
  for (const Case& c : cases) {
    EditedBike b(c.edit);
    ASSERT_TRUE(b.pose && b.animator) << c.what;
    if (*c.line) {
      EXPECT_FALSE(b.pose->IsEnabled()) << c.what << ": the pose switches itself off";
      EXPECT_TRUE(b.Logged(c.line)) << c.what << ": the log says \"" << c.line << "\"";
      continue;
    }
    EXPECT_TRUE(b.pose->IsEnabled()) << c.what;
    EXPECT_EQ(b.animator->GetIKHintPositionWeight(rt::AvatarIKHint::LeftElbow), 0) << c.what << ": hint left unset";
    EXPECT_EQ(b.animator->GetIKHintPositionWeight(rt::AvatarIKHint::RightKnee), 0) << c.what << ": hint left unset";
    // The control for the two checks above: a marker that was not renamed still gets its full
    // weight, so the zeros come from the missing markers.
    EXPECT_EQ(b.animator->GetIKHintPositionWeight(rt::AvatarIKHint::RightElbow), 1) << c.what << ": the others set";
    const rt::Transform* hand = b.animator->GetBoneTransform(HumanBone::LeftHand);
    // The hint only chooses the side the elbow bends to; the target alone decides where the hand
    // goes.
    EXPECT_LT(rt::Distance(hand->Position(), b.pose->leftHand->Position()), 0.02f)
        << c.what << ": the hand without its elbow hint still reaches its grip";
  }
}

TEST(DriverPoseTest, ARiderOffAnyVehicleSwitchesItsPoseOff) {
  rt::Engine engine;
  std::string why;
  rt::Asset<rt::Template> rider = rt::LoadTemplate("Rider", &why);
  ASSERT_TRUE(rider) << why;
  rt::GameObject* copy = rt::Instantiate(rider, {0, 0, 0}, rt::Identity());
  auto* pose = copy->GetComponentInChildren<game::DriverPoseControl>(true);
  ASSERT_TRUE(pose);
  // Checked before any frame has run: the pose must have switched itself off while the rider was
  // being copied.
  EXPECT_FALSE(pose->IsEnabled());
  // Nothing is checked after these frames; they show that a rider without a vehicle can be updated
  // without bringing the test down.
  engine.RunFrames(2, vehicletest::BikeScene::kFrame);
}

}  // namespace
