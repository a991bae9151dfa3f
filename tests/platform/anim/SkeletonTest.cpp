// The skeleton an animator poses: clips held at a state's normalised time, cross-fades
// blending two poses, limbs reaching their IK goals with the joint bent towards its hint, the
// head turned to a look-at point, and the closed-form solver on its awkward inputs.

#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/anim/IKSolver.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using rt::AvatarIKGoal;
using rt::AvatarIKHint;
using rt::HumanBone;
using rt::Vec3;

// Fade lengths are checked against counts of this step: five frames are half of a 1.0 fade, eleven
// take it past its end.
constexpr float kFrame = 0.1f;

// A spine with a head and a right arm 0.3 m + 0.3 m long hanging from a shoulder at
// (0.2, 1.5, 0); the rig also names a left hand that the body does not have.
constexpr const char* kFigure = R"({
  "name": "Figure",
  "rig": {"spine": "Spine", "head": "Spine/Head", "rightUpperArm": "Spine/Shoulder",
          "rightLowerArm": "Spine/Shoulder/Elbow", "rightHand": "Spine/Shoulder/Elbow/Wrist",
          "leftHand": "Spine/Nowhere"},
  "layers": [{
    "name": "Base", "ikPass": true, "defaultState": "Stand",
    "states": [
      {"name": "Stand", "speed": 0},
      {"name": "Bow", "speed": 0, "loop": false,
       "clip": {"spine": [{"time": 0, "rotation": [0, 0, 0]}, {"time": 0.5, "rotation": [40, 0, 0]},
                          {"time": 1, "rotation": [40, 0, 0]}]}},
      {"name": "Turn", "speed": 0,
       "clip": {"spine": [{"time": 0, "rotation": [0, 0, 0]}, {"time": 1, "rotation": [0, 90, 0]}]}}
    ]
  }]
})";

// Every test gets a new engine and a figure already built from kFigure. The log capture is a
// member, so it is listening before SetUp builds the figure and also holds what is logged during
// the build.
class SkeletonTest : public testing::Test {
 protected:
  rt::Engine engine;
  rt::LogCapture log;
  // These point at the figure built last. Each Build call overwrites them, so a test that needs
  // two figures must copy them out in between.
  rt::GameObject* body = nullptr;
  rt::Animator* animator = nullptr;
  rt::Transform *spine = nullptr, *head = nullptr, *shoulder = nullptr, *elbow = nullptr, *wrist = nullptr;

  void SetUp() override { Build(kFigure); }
  // Makes the bodies by hand, with a carrier as optional parent. The local offsets add up to the
  // rest pose the tests count on: head at (0, 1.8, 0), shoulder at (0.2, 1.5, 0), elbow at height
  // 1.2 and wrist at 0.9. The names must match the rig's paths, since "Spine/Shoulder/Elbow" is
  // looked up through them.
  void Build(const std::string& json, rt::Transform* carrier = nullptr) {
    body = engine.CreateObject("Figure", carrier);
    auto child = [&](const char* name, rt::Transform* parent, Vec3 at) {
      rt::Transform* t = &engine.CreateObject(name, parent)->transform();
      t->SetLocalPosition(at);
      return t;
    };
    spine = child("Spine", &body->transform(), {0, 1, 0});
    head = child("Head", spine, {0, 0.8f, 0});
    shoulder = child("Shoulder", spine, {0.2f, 0.5f, 0});
    elbow = child("Elbow", shoulder, {0, -0.3f, 0});
    wrist = child("Wrist", elbow, {0, -0.3f, 0});
    animator = body->AddComponent<rt::Animator>();
    animator->controller = {"Figure", rt::AnimatorController::Parse(json, "figure.json")};
  }
  void Frames(int n) { engine.RunFrames(n, kFrame); }
};

// The states have speed 0, so the time given to Play is still the time when the frame poses the
// bones. One animator runs through the cases in order, so Stand must also undo the rotation Turn
// left on the spine.
TEST_F(SkeletonTest, AClipPosesItsBonesAtTheStatesTimeAndUntrackedBonesReturnToRest) {
  struct Case {
    const char* state;
    float time;
    // Bow at 0.25 lies midway between its keys at 0 and 0.5, hence 20 of 40 degrees. Turn at 1.25
    // wraps to 0.25 of its 90 degrees, hence 22.5.
    Vec3 spineEuler;
  } cases[] = {
      {"Bow", 0, {0, 0, 0}},       {"Bow", 0.25f, {20, 0, 0}}, {"Bow", 0.5f, {40, 0, 0}},
      {"Bow", 2.5f, {40, 0, 0}},   // a clip that does not loop holds its end
      {"Turn", 1.25f, {0, 22.5f, 0}},  // a looping one starts over
      {"Stand", 0.7f, {0, 0, 0}},  // no clip: the rest pose
  };
  for (const Case& c : cases) {
    animator->Play(c.state, 0, c.time);
    // Set before the frame runs, so the pose pass has to overwrite it; set afterwards, it would
    // still be there when the head is checked.
    head->SetLocalRotation(rt::Euler(0, 60, 0));  // game code turned a bone the clip does not pose
    Frames(1);
    EXPECT_LT(rt::Angle(spine->LocalRotation(), rt::Euler(c.spineEuler)), 0.01f) << c.state << " at " << c.time;
    EXPECT_LT(rt::Angle(head->LocalRotation(), rt::Identity()), 0.01f) << c.state << ": the head back at rest";
  }
}

TEST_F(SkeletonTest, ACrossFadeBlendsTheTwoPosesByItsProgress) {
  animator->Play("Turn", 0, 0);
  // Both states stand still: Turn at 0 gives no rotation and Bow at 0.5 gives 40 degrees. The
  // spine's angle therefore depends on the fade's progress alone, and half of it gives 20.
  animator->CrossFade("Bow", 1.0f, 0, 0.5f);
  Frames(5);
  EXPECT_LT(rt::Angle(spine->LocalRotation(), rt::Euler(20, 0, 0)), 0.05f) << "half-way through the fade";
  // Eleven frames in all make 1.1, one step beyond the fade's length, so rounding in the summed
  // frame times cannot leave it just short of done.
  Frames(6);
  EXPECT_LT(rt::Angle(spine->LocalRotation(), rt::Euler(40, 0, 0)), 0.01f) << "after the fade";
}

// Goals, hints and expected positions are in world space. The distance checks show that the hand
// arrives with both bones at full length, and the last check in the loop shows which way the elbow
// went, which the wrist's position alone would not tell.
TEST_F(SkeletonTest, AHandReachesItsGoalWithTheElbowBentTowardsTheHint) {
  const Vec3 shoulderAt{0.2f, 1.5f, 0};
  struct Case {
    const char* what;
    Vec3 goal;
    Vec3 hint;
    // Weight blends from the animated wrist to the goal: halfway between the hanging wrist (0.2,
    // 0.9, 0) and (0.2, 1.5, 0.6) is (0.2, 1.2, 0.3).
    float weight;
    // The last goal is 2 m from the shoulder but the arm spans only 0.6 m, so the wrist stops 0.6
    // m along +z.
    Vec3 wristAt;  // where the wrist should end
  } cases[] = {
      {"in front, elbow out to the right", {0.2f, 1.3f, 0.4f}, {1, 1.2f, 0}, 1, {0.2f, 1.3f, 0.4f}},
      {"in front, elbow down", {0.2f, 1.3f, 0.4f}, {0.2f, 0, 0.2f}, 1, {0.2f, 1.3f, 0.4f}},
      {"across the chest, elbow behind", {-0.1f, 1.4f, 0.3f}, {0.3f, 1.3f, -1}, 1, {-0.1f, 1.4f, 0.3f}},
      {"half the way at half weight", {0.2f, 1.5f, 0.6f}, {0.2f, 0, 0.2f}, 0.5f, {0.2f, 1.2f, 0.3f}},
      {"out of reach: the arm points straight at it", {0.2f, 1.5f, 2}, {0.2f, 0, 0}, 1, {0.2f, 1.5f, 0.6f}},
  };
  // Nothing is reset between cases. The half-weight result holds only if each solve starts from
  // the animated pose: starting from the wrist of the case before, (-0.1, 1.4, 0.3), would end at
  // (0.05, 1.45, 0.45).
  for (const Case& c : cases) {
    animator->SetIKPosition(AvatarIKGoal::RightHand, c.goal);
    animator->SetIKPositionWeight(AvatarIKGoal::RightHand, c.weight);
    animator->SetIKHintPosition(AvatarIKHint::RightElbow, c.hint);
    animator->SetIKHintPositionWeight(AvatarIKHint::RightElbow, 1);
    Frames(1);
    EXPECT_LT(rt::Distance(wrist->Position(), c.wristAt), 1e-3f) << c.what;
    EXPECT_NEAR(rt::Distance(shoulder->Position(), elbow->Position()), 0.3f, 1e-4f) << c.what << ": bones keep their length";
    EXPECT_NEAR(rt::Distance(elbow->Position(), wrist->Position()), 0.3f, 1e-4f) << c.what;
    EXPECT_EQ(shoulder->Position(), shoulderAt) << c.what << ": IK turns bones, it does not move them";
    const Vec3 along = rt::Normalized(wrist->Position() - shoulderAt);
    const Vec3 bent = elbow->Position() - shoulderAt, toHint = c.hint - shoulderAt;
    // Taking away the part along the shoulder-to-wrist line leaves the elbow's sideways offset.
    // With the goal at (0.2, 1.3, 0.4) the line is about 0.447 m long, so the elbow sits at its
    // middle and 0.2 m off it.
    const Vec3 bentAcross = bent - along * rt::Dot(bent, along);
    // A stretched arm has no sideways offset, and normalising a vector of nearly zero length would
    // give a meaningless direction. The out-of-reach case skips the check for this reason.
    if (rt::Magnitude(bentAcross) > 1e-3f) {
      // The hint is reduced to its sideways part in the same way, so the two directions can be
      // compared. A dot product above 0.999 allows roughly 2.6 degrees between them.
      EXPECT_GT(rt::Dot(rt::Normalized(bentAcross), rt::Normalized(toHint - along * rt::Dot(toHint, along))), 0.999f)
          << c.what << ": the elbow bends in the plane of the hint, on its side";
    }
  }
  // The goal's rotation turns the hand.
  animator->SetIKRotation(AvatarIKGoal::RightHand, rt::Euler(0, 0, 90));
  animator->SetIKRotationWeight(AvatarIKGoal::RightHand, 1);
  Frames(1);
  // The position goal is still the unreachable one from the last case, so this also shows that the
  // hand takes the goal's world rotation without reaching its position.
  EXPECT_LT(rt::Angle(wrist->Rotation(), rt::Euler(0, 0, 90)), 0.01f);
}

TEST_F(SkeletonTest, WithoutAnIKLayerTheGoalsStayValuesAndTheArmHangs) {
  std::string flat = kFigure;
  // 14 is the length of the text being replaced. If kFigure's spacing changed so that the text was
  // not found, replace would throw std::out_of_range instead of testing the wrong rig.
  flat.replace(flat.find("\"ikPass\": true"), 14, "\"ikPass\": false");
  // The figure from SetUp is switched off before Build points the members at the new one.
  body->SetActive(false);
  Build(flat);
  animator->SetIKPosition(AvatarIKGoal::RightHand, {0.2f, 1.3f, 0.4f});
  animator->SetIKPositionWeight(AvatarIKGoal::RightHand, 1);
  Frames(1);
  // Two bones of 0.3 m below a shoulder at 1.5 put the wrist at 0.9, the rest pose, although the
  // goal has full weight.
  EXPECT_LT(rt::Distance(wrist->Position(), {0.2f, 0.9f, 0}), 1e-5f);
}

// The head sits at (0, 1.8, 0), so every point is level with it and the turn is purely sideways. A
// clamp of 0 leaves the turn free, while 0.5 limits it to half of 180 degrees.
TEST_F(SkeletonTest, TheHeadTurnsToTheLookAtPointByItsWeightAndWithinItsClamp) {
  struct Case {
    Vec3 point;
    float weight, clamp;
    float turned;  // degrees from straight ahead (+z)
  } cases[] = {
      {{1, 1.8f, 1}, 1, 0, 45},        // ahead and to the right, at the head's height: all the way
      {{1, 1.8f, 1}, 0.5f, 0, 22.5f},  // half the way
      {{0, 1.8f, -5}, 1, 0.5f, 90},    // behind: held to 90 degrees
      {{0, 1.8f, 5}, 1, 0.5f, 0},      // straight ahead already
  };
  for (const Case& c : cases) {
    animator->SetLookAtPosition(c.point);
    animator->SetLookAtWeight(c.weight, 0, 1, 0, c.clamp);
    Frames(1);
    EXPECT_NEAR(rt::Angle(head->Forward(), rt::vec::kForward), c.turned, 0.1f) << c.point.x << " " << c.point.z;
    const Vec3 to = c.point - head->Position();
    // The angle from straight ahead does not show the side. Turned the right way, the angle left
    // to the point shrinks by the same amount: 45 - 22.5 = 22.5 at half weight, where a turn to
    // the other side would leave 67.5.
    EXPECT_NEAR(rt::Angle(head->Forward(), to), rt::Angle(rt::vec::kForward, to) - c.turned, 0.1f)
        << "turned towards the point";
  }
}

TEST_F(SkeletonTest, ARigPathThatNamesNothingIsWarnedOnceAndLeftUnposed) {
  // Two frames, so that a warning repeated on each pass would be counted twice.
  Frames(2);
  int warnings = 0;
  for (const rt::LogEntry& e : log.Entries()) {
    if (e.text.find("maps \"leftHand\" to \"Spine/Nowhere\", which names no object") != std::string::npos) ++warnings;
  }
  EXPECT_EQ(warnings, 1);
  // A bone that the rig names but the body lacks gives null, just like one the rig never names, so
  // callers need a single check.
  EXPECT_EQ(animator->GetBoneTransform(HumanBone::LeftHand), nullptr);
  EXPECT_EQ(animator->GetBoneTransform(HumanBone::RightHand), wrist);
  EXPECT_EQ(animator->GetBoneTransform(HumanBone::Hips), nullptr) << "a bone the rig does not name";
}

TEST_F(SkeletonTest, APosedAndSolvedFrameAllocatesNothing) {
  animator->CrossFade("Bow", 1.0f, 0, 0.3f);
  animator->SetIKPosition(AvatarIKGoal::RightHand, {0.2f, 1.3f, 0.4f});
  animator->SetIKPositionWeight(AvatarIKGoal::RightHand, 1);
  animator->SetIKRotationWeight(AvatarIKGoal::RightHand, 1);
  animator->SetIKHintPosition(AvatarIKHint::RightElbow, {1, 1.2f, 0});
  animator->SetIKHintPositionWeight(AvatarIKHint::RightElbow, 1);
  animator->SetLookAtPosition({1, 1.8f, 1});
  animator->SetLookAtWeight(0.5f, 0.3f);
  // These run before the counter exists, so what the first passes allocate is not counted. They
  // use 0.2 of the fade; the 20 counted frames cover the remaining 0.8 and more than a second
  // after it.
  Frames(2);
  testsupport::AllocationCounter counter;
  Frames(20);
  EXPECT_EQ(counter.Count(), 0) << "through the fade and after it";
}

TEST_F(SkeletonTest, AnOnDemandPoseIsThePoseOfItsFrameWhenTheBonesAreReadLater) {
  // Two figures riding two carriers that move alike; one poses every pass, the other when
  // read. The carriers move between a pass and the reading, so the late pose must use the
  // frame its pass saw.
  struct Figure {
    rt::Transform* carrier;
    rt::Animator* animator;
    std::vector<rt::Transform*> bones;
  };
  // Build writes to the fixture's members, so the new figure's animator and bones are copied into
  // the result before the next call replaces them.
  auto make = [&](bool onDemand) {
    Figure f{&engine.CreateObject(onDemand ? "LateCarrier" : "Carrier")->transform(), nullptr, {}};
    Build(kFigure, f.carrier);
    f.animator = animator;
    f.animator->poseOnDemand = onDemand;
    f.bones = {spine, head, shoulder, elbow, wrist};
    return f;
  };
  body->SetActive(false);
  Figure now = make(false), late = make(true);
  for (Figure* f : {&now, &late}) {
    f->animator->CrossFade("Bow", 1.0f, 0, 0.2f);
    f->animator->SetIKPositionWeight(AvatarIKGoal::RightHand, 1);
    f->animator->SetIKRotationWeight(AvatarIKGoal::RightHand, 1);
    f->animator->SetIKHintPositionWeight(AvatarIKHint::RightElbow, 1);
    f->animator->SetLookAtWeight(0.7f, 0.4f);
  }
  // Compares exactly, without a tolerance: posing late must do the same arithmetic on the same
  // inputs. Local rotations are used because moving a carrier does not change them by itself,
  // while world rotations would change with it.
  auto same = [&](const char* when, int frame) {
    for (size_t b = 0; b < now.bones.size(); ++b) {
      const rt::Quat a = now.bones[b]->LocalRotation(), c = late.bones[b]->LocalRotation();
      EXPECT_TRUE(a.w == c.w && a.x == c.x && a.y == c.y && a.z == c.z)
          << when << " at frame " << frame << ": bone " << now.bones[b]->Name() << " differs";
    }
  };
  testsupport::AllocationCounter counter;
  long settled = 0;  // allocations in the first frames, which take the kept pose's storage
  for (int frame = 1; frame <= 12; ++frame) {
    // Read before the third frame runs, so only two frames may allocate. The third and later ones
    // must not, and that includes the first late reading.
    if (frame == 3) settled = counter.Count();
    const float t = 0.1f * static_cast<float>(frame);
    for (Figure* f : {&now, &late}) {
      // Goals are world positions, so the joint angles that reach them depend on where the carrier
      // stood during the pass. A late pose solved against the moved carrier would give other
      // rotations.
      f->animator->SetIKPosition(AvatarIKGoal::RightHand, {0.2f + 0.1f * t, 1.3f, 0.4f});
      f->animator->SetIKRotation(AvatarIKGoal::RightHand, rt::Euler(0, 0, 30 * t));
      f->animator->SetIKHintPosition(AvatarIKHint::RightElbow, {1, 1.2f, t});
      f->animator->SetLookAtPosition({1, 1.8f, 1 + t});
    }
    Frames(1);
    for (Figure* f : {&now, &late}) {
      // Moved after the pass, so this placement belongs to the next frame's pose. The reading
      // below still has to match the pass that ran before the move.
      f->carrier->SetPositionAndRotation({t, 0.5f * t, -t}, rt::Euler(5 * t, 20 * t, 3 * t));
    }
    // Read every third frame: the passes between leave nothing behind.
    if (frame % 3 == 0) {
      engine.Settle();
      same("read after the carrier moved", frame);
    }
  }
  EXPECT_EQ(counter.Count(), settled) << "keeping a pose allocates nothing once the first ones are kept";
  EXPECT_EQ(late.animator->GetBoneTransform(HumanBone::RightHand), late.bones[4]);
  Frames(1);
  // The order matters: the late figure has a pose from the thirteenth pass that nobody has read,
  // its carrier moves, and only then is the animator disabled. The bones must still end up as that
  // pass saw them.
  late.carrier->SetPosition({9, 9, 9});
  late.animator->SetEnabled(false);
  now.carrier->SetPosition({9, 9, 9});
  same("switched off: the bones keep the last pass's pose", 13);
}

// The root is at the origin in every case, so the length of a joint's position is the upper bone's
// length.
TEST(TwoBoneSolverTest, AwkwardLimbsStillGiveAJointAtBothBoneLengths) {
  struct Case {
    const char* what;
    Vec3 joint, end, target, hint;
    float hintWeight;
    // False only for the last case: bones of 1 and 0.5 cannot bring the end nearer to the root
    // than 0.5, and the target is at 0.2.
    bool reached;
  } cases[] = {
      {"a straight limb with no hint bends the fallback way", {0, -1, 0}, {0, -2, 0}, {0, -1.5f, 0}, {}, 0, true},
      {"a target on the root keeps the limb's line and folds it", {0, -1, 0.2f}, {0, -2, 0}, {0, 0, 0}, {}, 0, true},
      {"a hint on the line to the target gives no side: the current bend stays", {0, -1, 0.3f}, {0, -2, 0},
       {0, -1.2f, 0}, {0, -3, 0}, 1, true},
      {"a target closer than the bones allow: folded", {0, -1, 0}, {0, -1.5f, 0}, {0, -0.2f, 0}, {1, 0, 0}, 1, false},
  };
  for (const Case& c : cases) {
    // Taken from the input limb, because the solver returns a new joint and a new end that must
    // keep this distance.
    const float lower = rt::Distance(c.joint, c.end);
    const rt::TwoBoneSolution s = rt::SolveTwoBone({0, 0, 0}, c.joint, c.end, c.target, c.hint, c.hintWeight);
    EXPECT_EQ(s.reached, c.reached) << c.what;
    EXPECT_NEAR(rt::Magnitude(s.joint), rt::Magnitude(c.joint), 1e-4f) << c.what;
    EXPECT_NEAR(rt::Distance(s.joint, s.end), lower, 1e-4f) << c.what;
    if (c.reached) {
      EXPECT_LT(rt::Distance(s.end, c.target), 1e-4f) << c.what;
    }
    // A target on the root, or a hint in line with it, gives a direction of zero length; dividing
    // by that length would put NaN or infinity into the joint.
    EXPECT_TRUE(std::isfinite(s.joint.x) && std::isfinite(s.joint.y) && std::isfinite(s.joint.z)) << c.what;
  }
  // The fallback bend (back) decides a straight limb's side.
  const rt::TwoBoneSolution s = rt::SolveTwoBone({0, 0, 0}, {0, -1, 0}, {0, -2, 0}, {0, -1.5f, 0}, {}, 0);
  // With both bones 1 long and the target 1.5 away, the joint is 0.75 down and sqrt(1 - 0.5625),
  // about 0.66, to the side. The fallback puts that at z = -0.66.
  EXPECT_LT(s.joint.z, -0.5f);
}

}  // namespace
