// Animator controllers read from data, and animators running them frame by frame: parameters,
// transitions on conditions and exit times, cross-fades, Play, and the IK pass.

#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/AssetRegistry.h"
#include "platform/scene/SceneFile.h"
#include "support/Recorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

using rt::AnimatorController;

constexpr float kFrame = 0.1f;

// A deer with three looping states and a death, used by most tests below.
constexpr const char* kDeer = R"({
  "name": "Deer",
  "parameters": [
    {"name": "Moving", "type": "bool"},
    {"name": "Mood", "type": "int", "default": 0},
    {"name": "Pace", "type": "float", "default": 0.5},
    {"name": "Die", "type": "trigger"}
  ],
  "layers": [{
    "name": "Base", "defaultState": "Stand",
    "states": [
      {"name": "Stand", "tag": "Idle", "length": 2},
      {"name": "Look", "tag": "Idle", "length": 1},
      {"name": "Walk", "tag": "Walk", "length": 1, "speed": 2},
      {"name": "Fall", "tag": "Dead", "length": 1, "loop": false}
    ],
    "transitions": [
      {"from": "Any", "to": "Fall", "conditions": [{"parameter": "Die", "mode": "if"}]},
      {"from": "Stand", "to": "Walk", "conditions": [{"parameter": "Moving", "mode": "if"}], "duration": 0.3},
      {"from": "Walk", "to": "Stand", "conditions": [{"parameter": "Moving", "mode": "ifNot"}]},
      {"from": "Stand", "to": "Look", "conditions": [{"parameter": "Mood", "mode": "equals", "threshold": 1}],
       "hasExitTime": true, "exitTime": 0.5},
      {"from": "Look", "to": "Stand", "hasExitTime": true, "exitTime": 1}
    ]
  }, {
    "name": "Head", "weight": 0.5, "ikPass": true,
    "states": [{"name": "Still"}]
  }]
})";

// Gives each test an engine with one deer on it. The animator belongs to its object in that
// engine, so the plain pointer is valid only as long as the object lives.
class AnimatorTest : public testing::Test {
 protected:
  rt::Engine engine;
  rt::LogCapture log;
  rt::Animator* animator = nullptr;

  void SetUp() override { animator = Make(kDeer); }
  // Parses the text directly, with no file involved; "deer.json" is only the name that errors
  // would carry. The controller is assigned after the component is added, and the tests read
  // defaults and states straight away, so it has to take effect without a frame.
  rt::Animator* Make(const char* json, const std::string& name = "Deer") {
    rt::GameObject* o = engine.CreateObject(name);
    rt::Animator* a = o->AddComponent<rt::Animator>();
    a->controller = {name, AnimatorController::Parse(json, "deer.json")};
    return a;
  }
  std::string State(int layer = 0) const { return std::string(animator->GetCurrentAnimatorStateInfo(layer).name); }
  void Frames(int n) { engine.RunFrames(n, kFrame); }
};

// No frame runs in this test: parameters can be read and written as soon as the controller is set.
TEST_F(AnimatorTest, ParametersStartAtTheirDefaultsAndRefuseWhatTheControllerLacks) {
  EXPECT_FALSE(animator->GetBool("Moving"));
  EXPECT_EQ(animator->GetInteger("Mood"), 0);
  EXPECT_EQ(animator->GetFloat("Pace"), 0.5f);
  animator->SetFloat("Pace", 2.5f);
  animator->SetInteger("Mood", 3);
  EXPECT_EQ(animator->GetFloat("Pace"), 2.5f);
  EXPECT_EQ(animator->GetInteger("Mood"), 3);
  EXPECT_EQ(animator->LayerCount(), 2);
  EXPECT_EQ(animator->GetLayerIndex("Head"), 1);
  EXPECT_EQ(animator->GetLayerWeight(1), 0.5f);

  // Two writes to the same unknown name must give one log line, so a script that does this every
  // frame does not flood the log.
  animator->SetBool("Running", true);
  animator->SetBool("Running", false);
  // The name exists but has another type. The write is refused and not converted, although 1 would
  // read naturally as true.
  animator->SetInteger("Moving", 1);
  EXPECT_EQ(log.Count("Animator Deer: the controller Deer has no parameter named \"Running\""), 1u) << "once per name";
  EXPECT_TRUE(log.Contains("the parameter \"Moving\" is a bool, not a int"));
  EXPECT_FALSE(animator->GetBool("Moving")) << "a refused write changes nothing";
}

TEST_F(AnimatorTest, TransitionsFireOnTheirConditionsAndCrossFadesKeepTheSourceCurrent) {
  Frames(1);
  EXPECT_EQ(State(), "Stand");
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsTag("Idle"));
  animator->SetBool("Moving", true);
  Frames(1);
  EXPECT_TRUE(animator->IsInTransition(0)) << "a 0.3 s cross-fade began";
  EXPECT_EQ(State(), "Stand") << "the source stays current during the fade";
  EXPECT_EQ(animator->GetNextAnimatorStateInfo(0).name, "Walk");
  // The frame that starts the fade gives Walk no time of its own. The next three do: 3 x 0.1 s at
  // speed 2 over a length of 1 s makes 0.6. Counting the first frame too would give 0.8.
  Frames(3);
  EXPECT_FALSE(animator->IsInTransition(0));
  EXPECT_EQ(State(), "Walk");
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsTag("Walk"));
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.6f, 1e-4f)
      << "the destination played through the fade at its speed 2 over length 1";
  // The transition back to Stand has no "duration", so this also checks that a missing one means 0
  // s.
  animator->SetBool("Moving", false);
  Frames(1);
  EXPECT_EQ(State(), "Stand") << "a fade of 0 s switches at once";
}

TEST_F(AnimatorTest, ExitTimesComeRoundEveryCycleAndTriggersAreConsumed) {
  // Stand is 2 s long: its exit time 0.5 falls at 1 s, 3 s, 5 s ...
  Frames(12);  // 1.2 s: past the first exit time, Mood was 0
  // Set at 1.2 s, when the exit time at 1 s has already gone by. A passed exit time must not be
  // made good later; the transition waits for the one at 3 s.
  animator->SetInteger("Mood", 1);
  Frames(7);  // 1.9 s: before the next one
  EXPECT_EQ(State(), "Stand") << "the condition alone is not enough";
  // One frame more than 3 s needs: thirty additions of 0.1f may land a hair to either side of it,
  // and the check should not hang on that rounding.
  Frames(12);  // 3.1 s
  EXPECT_EQ(State(), "Look") << "taken at the next cycle's exit time";
  animator->SetInteger("Mood", 0);
  // Look was entered at about 3 s and lasts 1 s, so it leaves at about 4 s; these frames run to
  // 4.2 s, before Stand reaches its next exit time at 5 s.
  Frames(11);
  EXPECT_EQ(State(), "Stand") << "Look goes back once its one cycle has played";

  animator->SetTrigger("Die");
  // A trigger can be read like a bool: true while it waits, false once a transition has used it.
  EXPECT_TRUE(animator->GetBool("Die"));
  Frames(1);
  EXPECT_EQ(State(), "Fall") << "from any state";
  EXPECT_FALSE(animator->GetBool("Die")) << "the trigger was consumed";
  // 2 s is twice the length of Fall, so the normalised time has clearly passed 1 when it is
  // checked.
  Frames(20);
  EXPECT_EQ(State(), "Fall") << "and does not lead back into itself";
  EXPECT_GT(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.0f) << "a clip that does not loop holds";
}

TEST_F(AnimatorTest, OnAQuietFrameExitTimesFromAnyStateStillComeFirst) {
  // Both transitions reach their exit time on the same frame, long after the last parameter
  // write, when no condition-only transition has held for many frames.
  constexpr const char* kDoe = R"({
    "name": "Doe",
    "parameters": [{"name": "Startled", "type": "bool"}],
    "layers": [{
      "name": "Base", "defaultState": "Graze",
      "states": [{"name": "Graze", "length": 1}, {"name": "Bolt"}, {"name": "Turn"}, {"name": "Flee"}],
      "transitions": [
        {"from": "Graze", "to": "Flee", "conditions": [{"parameter": "Startled", "mode": "if"}]},
        {"from": "Graze", "to": "Turn", "hasExitTime": true, "exitTime": 0.5},
        {"from": "Any", "to": "Bolt", "hasExitTime": true, "exitTime": 0.5},
        {"from": "Any", "to": "Flee", "conditions": [{"parameter": "Startled", "mode": "if"}]}
      ]
    }]
  })";
  // The fixture's pointer now names the doe, so State() follows her. The deer from SetUp stays in
  // the engine and goes on running unobserved.
  animator = Make(kDoe, "Doe");
  // Writes the value the bool already has, so no condition comes to hold and only the exit times
  // can move the doe.
  animator->SetBool("Startled", false);
  Frames(3);
  EXPECT_EQ(State(), "Graze") << "0.3 s in, before the exit time";
  // Runs to 0.6 s, past the exit time of 0.5 on a 1 s state. "Turn" stands before "Bolt" in the
  // data, so taking transitions purely in file order would give the wrong state.
  Frames(3);
  EXPECT_EQ(State(), "Bolt") << "at 0.5 s the transition from any state is taken before the state's own";
}

TEST_F(AnimatorTest, PlaySwitchesAtOnceAndKeepsOrResetsTheTimeAsAsked) {
  // No frame has run yet, so the switch and the start time of 0.25 must be visible as soon as the
  // call returns.
  animator->Play("Walk", 0, 0.25f);
  EXPECT_EQ(State(), "Walk");
  EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f);
  // Needed to stay in Walk: its transition to Stand fires while Moving is false and would take
  // effect in the very next frame.
  animator->SetBool("Moving", true);
  Frames(1);
  // No time is given, so a state that is already playing goes on from where it is: 0.25 plus 0.1 s
  // at speed 2 over 1 s is 0.45.
  animator->Play("Walk");
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.45f, 1e-5f) << "already playing: kept";
  animator->Play("Stand");
  EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f) << "another state starts at 0";
  // No layer is given, and layer 0 has no such state, so the search has to reach layer 1. Layer 0
  // is left as it was.
  animator->Play("Still");
  EXPECT_EQ(State(1), "Still") << "found on the layer that has it";
  animator->Play("Gallop");
  EXPECT_TRUE(log.Contains("has no state named \"Gallop\""));
  // An unknown name is logged and the current state stays.
  EXPECT_EQ(State(), "Stand");
}

// Notes each IK callback with its layer and the look-at target it sets.
class Gaze : public testsupport::Recorder {
  RT_COMPONENT(Gaze, testsupport::Recorder)
 public:
  // Writes its targets through the animator on the same object, so the test can read them back
  // after the frame and see both that the call came and that the values were kept.
  void OnAnimatorIK(int layer) override {
    Note("IK" + std::to_string(layer));
    auto* a = GetComponent<rt::Animator>();
    a->SetLookAtWeight(1, 0.2f);
    a->SetLookAtPosition({1, 2, 3});
    a->SetIKPosition(rt::AvatarIKGoal::LeftHand, {4, 5, 6});
    a->SetIKPositionWeight(rt::AvatarIKGoal::LeftHand, 2);  // clamped to 1
  }
};
RT_REGISTER(Gaze) {}

// The journal without the fixed steps and first-frame starts.
std::vector<std::string> FrameCalls() {
  std::vector<std::string> out;
  for (const std::string& line : testsupport::Journal()) {
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the line begins with the word.
    if (line.rfind("FixedUpdate", 0) != 0 && line.rfind("Start", 0) != 0) out.push_back(line);
  }
  return out;
}

TEST_F(AnimatorTest, TheIKPassCallsEnabledBehavioursOfTheObjectForLayersWithIK) {
  testsupport::Journal().clear();
  rt::GameObject& deer = animator->gameObject();
  auto* gaze = deer.AddComponent<Gaze>();
  // Only this behaviour records its frame calls. That keeps the one on "Other", which is enabled
  // too, from adding an Update line to the list.
  gaze->recordFrames = true;
  deer.AddComponent<Gaze>()->SetEnabled(false);
  // This object has no animator, so the pass has no reason to call its behaviour; a pass that went
  // through every behaviour in the scene would show up here.
  engine.CreateObject("Other")->AddComponent<Gaze>();
  // Cleared again, so that anything noted while the components were being added stays out of the
  // comparison.
  testsupport::Journal().clear();
  Frames(1);
  EXPECT_EQ(FrameCalls(), (std::vector<std::string>{"Update Deer", "LateUpdate Deer", "IK1 Deer"}))
      << "after LateUpdate, layer 1 only, the enabled behaviour on the animator's object only";
  // The values set inside the callback are still there once the frame is over.
  EXPECT_EQ(animator->GetLookAtPosition(), rt::Vec3(1, 2, 3));
  EXPECT_EQ(animator->GetLookAtWeights().body, 0.2f);
  EXPECT_EQ(animator->GetIKPosition(rt::AvatarIKGoal::LeftHand), rt::Vec3(4, 5, 6));
  EXPECT_EQ(animator->GetIKPositionWeight(rt::AvatarIKGoal::LeftHand), 1.0f);
  // The behaviour itself stays enabled and keeps its Update and LateUpdate; only the animator's
  // pass stops.
  animator->SetEnabled(false);
  testsupport::Journal().clear();
  Frames(1);
  EXPECT_EQ(FrameCalls(), (std::vector<std::string>{"Update Deer", "LateUpdate Deer"})) << "disabled: no pass";
}

TEST(AnimatorControllerTest, ABrokenFileIsRefusedWithOneLineOfWhereAndWhat) {
  // The text is a std::string because some rows are put together from pieces at run time; the
  // expected lines are all literals.
  struct Case {
    std::string json;
    const char* line;
  };
  // A valid set of layers for the rows whose mistake is in the parameters or the rig, so that
  // missing layers are not what gets reported.
  const std::string kOneState = R"("layers": [{"states": [{"name": "A"}]}])";
  // Each line gives the file, the path to the value as a JSON pointer, what was expected and what
  // was found. A name close to a valid one brings a suggestion (Gaze for Graze), a distant one
  // does not (Z). The number rows go past one type after another: 3000000000 is above the int
  // limit of 2147483647, 1e39 is above the largest float of about 3.4e38, and 1e999999 does not
  // fit a double, so it is quoted as written. The last row is not valid JSON, so it has a line and
  // column in place of a path.
  const Case cases[] = {
      {R"({"layers": [{"states": [{"name": "A"}]}], "speed": 1})",
       R"(deer.json: /speed: expected a key of a controller (name, parameters, layers or rig), found "speed")"},
      {R"({"layers": []})", "deer.json: /layers: expected at least one layer, found none"},
      {R"({"layers": [{"states": [{"name": "A"}, {"name": "A"}]}]})",
       R"(deer.json: /layers/0/states/1/name: expected a state name not used before in this layer, found "A" (already the name of /layers/0/states/0))"},
      {R"({"layers": [{"states": [{"tag": "Idle"}]}]})", R"(deer.json: /layers/0/states/0: expected a "name", found none)"},
      {R"({"layers": [{"defaultState": "Gaze", "states": [{"name": "Graze"}]}]})",
       R"(deer.json: /layers/0/defaultState: expected a state of this layer, found "Gaze" (did you mean "Graze"?))"},
      {R"({"layers": [{"states": [{"name": "A", "length": 0}]}]})",
       "deer.json: /layers/0/states/0/length: expected a length above 0 s, found int 0"},
      {R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A"}]}]})",
       R"(deer.json: /layers/0/transitions/0: expected a condition or "hasExitTime": true (without either it would fire every frame), found neither)"},
      {R"({"parameters": [{"name": "n", "type": "int"}], "layers": [{"states": [{"name": "A"}],
          "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "n", "mode": "if"}]}]}]})",
       R"(deer.json: /layers/0/transitions/0/conditions/0/mode: expected a mode for the parameter "n" (greater, less, equals or notEqual), found "if")"},
      {R"({"parameters": [{"name": "n", "type": "int"}], "layers": [{"states": [{"name": "A"}],
          "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "n", "mode": "less"}]}]}]})",
       R"(deer.json: /layers/0/transitions/0/conditions/0: expected a "threshold" (the parameter is a number), found none)"},
      {R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "Z", "hasExitTime": true}]}]})",
       R"(deer.json: /layers/0/transitions/0/to: expected a state of this layer, found "Z")"},
      {R"({"parameters": [{"name": "p", "type": "vector"}], )" + kOneState + "}",
       R"(deer.json: /parameters/0/type: expected bool, int, float or trigger, found "vector")"},
      {R"({"layers": [{"states": [{"name": "A", "loop": 1}]}]})", "deer.json: /layers/0/states/0/loop: expected bool, found int 1"},
      {R"({"parameters": [{"name": "n", "type": "int", "default": 3000000000}], )" + kOneState + "}",
       "deer.json: /parameters/0/default: expected int, found int 3000000000 (out of range)"},
      {R"({"parameters": [{"name": "f", "type": "float", "default": 1e39}], )" + kOneState + "}",
       "deer.json: /parameters/0/default: expected float, found float 1e+39 (out of range)"},
      // A number too large for a double is refused where it stands.
      {R"({"parameters": [{"name": "f", "type": "float", "default": 1e999999}], )" + kOneState + "}",
       "deer.json: /parameters/0/default: expected a number, found a number too large (1e999999)"},
      // Quoted names stay on the line.
      {"{\"layers\": [{\"states\": [{\"name\": \"A\"}], \"defaultState\": \"B\\r\\nC\\u0007\"}]}",
       R"(deer.json: /layers/0/defaultState: expected a state of this layer, found "B\r\nC\x07")"},
      {"{\"layers\": [{\"states\": [{\"name\": \"A\", \"le\\ngth\": 1}]}]}",
       R"(deer.json: /layers/0/states/0/le\ngth: expected a key of a state (name, tag, length, speed, loop or clip), found "le\ngth" (did you mean "length"?))"},
      // Rigs and clips: human bones only, clips only on rigged bones, keys in order.
      {R"({"rig": {"tail": "Tail"}, )" + kOneState + "}",
       R"(deer.json: /rig/tail: expected a human bone (hips, spine, chest, neck, head, leftUpperArm, leftLowerArm, leftHand, rightUpperArm, rightLowerArm, rightHand, leftUpperLeg, leftLowerLeg, leftFoot, rightUpperLeg, rightLowerLeg or rightFoot), found "tail")"},
      {R"({"rig": {"head": "Head"}, "layers": [{"states": [{"name": "A", "clip": {"neck": [{"time": 0, "rotation": [0, 0, 0]}]}}]}]})",
       R"(deer.json: /layers/0/states/0/clip/neck: expected a bone of the controller's rig (head), found "neck")"},
      {R"({"rig": {"head": "Head"}, "layers": [{"states": [{"name": "A", "clip": {"head": [{"time": 0.5, "rotation": [0, 0, 0]}, {"time": 0.5, "rotation": [9, 0, 0]}]}}]}]})",
       "deer.json: /layers/0/states/0/clip/head/1/time: expected a time after the previous key's, found float 0.5"},
      {R"({"rig": {"head": "Head"}, "layers": [{"states": [{"name": "A", "clip": {"head": [{"time": 1.5, "rotation": [0, 0, 0]}]}}]}]})",
       "deer.json: /layers/0/states/0/clip/head/0/time: expected a normalised time from 0 to 1, found float 1.5"},
      {R"({"rig": {"head": "Head"}, "layers": [{"states": [{"name": "A", "clip": {"head": [{"time": 0, "rotation": [0, 0]}]}}]}]})",
       "deer.json: /layers/0/states/0/clip/head/0/rotation: expected Euler angles [x, y, z] in degrees, found an array of 2"},
      {R"({"layers": [)", "deer.json:1:13: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal"},
  };
  for (const Case& c : cases) {
    try {
      // Parse has to throw. A text that is accepted is noted as a failure without ending the loop,
      // so one run shows every row that goes wrong.
      AnimatorController::Parse(c.json, "deer.json");
      ADD_FAILURE() << "accepted: " << c.json;
    } catch (const rt::AnimatorControllerError& e) {
      // The whole message is compared, so a change of wording in the parser has to be made in this
      // table too.
      EXPECT_EQ(std::string(e.what()), c.line) << c.json;
    }
  }
}

TEST(AnimatorControllerTest, AFolderInPlaceOfTheFileIsNamedAsOne) {
  // The process id keeps test processes that run at the same time out of each other's folders.
  const std::filesystem::path root = std::filesystem::temp_directory_path() / ("wr_anim_" + std::to_string(::getpid()));
  const std::filesystem::path folder = root / "animators" / "Deer.json";
  // Makes a folder at the very path where the controller's file is looked for. The path exists, so
  // checking only for existence would not notice the difference.
  std::filesystem::create_directories(folder);
  // The root is shared by everything that loads assets, so it must be reset before another test
  // looks for the real ones.
  rt::AssetFolders::SetRoot(root);
  try {
    rt::LoadAnimatorController("Deer");
    ADD_FAILURE() << "a folder loaded as a controller";
  } catch (const rt::AnimatorControllerError& e) {
    EXPECT_EQ(std::string(e.what()), folder.string() + ": expected an animator controller file, found a folder");
  }
  rt::AssetFolders::Reset();
  std::filesystem::remove_all(root);
}

TEST(AnimatorControllerTest, TheGazelleAssetLoadsByNameAndItsTagsFollowTheAnimalsParameters) {
  rt::Engine engine;
  std::string why;
  // The reason for a failed load comes back through the string and not as an exception, unlike
  // with LoadAnimatorController above.
  auto gazelle = rt::AssetCache::Of(engine).Load<AnimatorController>("Gazelle", &why);
  // Stops the test here, since the rest would only report follow-on failures without a controller.
  ASSERT_TRUE(gazelle) << why;
  // A name without a file gives an empty result and fills in the full path that was tried.
  EXPECT_FALSE(rt::AssetCache::Of(engine).Load<AnimatorController>("Unicorn", &why));
  EXPECT_EQ(why, (rt::AssetFolders::Root() / "animators" / "Unicorn.json").string() +
                     ": expected an animator controller file, found no file");

  rt::Animator* a = engine.CreateObject("Gazelle")->AddComponent<rt::Animator>();
  a->controller = gazelle;
  // Reads the tag and not the state's name, so states can be renamed or added in the asset as long
  // as their tags stay.
  auto tag = [&] { return std::string(a->GetCurrentAnimatorStateInfo(0).tag); };
  EXPECT_EQ(tag(), "Idle");
  struct Step {
    const char* parameter;
    float seconds;
    const char* tag;
  };
  // The animal sets one flag at a time (the others off), as its behaviour does.
  for (const Step& s : {Step{"IsWandering", 1, "Walk"}, Step{"IsFleeing", 1, "Flee"}, Step{"IsGrazing", 1, "Idle"},
                        Step{"IsFleeing", 1, "Flee"}}) {
    // Sets the wanted flag and clears the other two before any frame runs, so the controller never
    // sees two of them on at once.
    for (const char* p : {"IsGrazing", "IsWandering", "IsFleeing"}) a->SetBool(p, std::string(p) == s.parameter);
    // One second is ten frames. The source state stays current during a cross-fade, so the tag
    // changes only when the fade is over, and the frames have to cover that as well.
    engine.RunFrames(static_cast<int>(s.seconds / kFrame), kFrame);
    EXPECT_EQ(tag(), s.tag) << "after " << s.parameter;
  }
  // The last step left IsFleeing on and the other two off, so these two writes lead from fleeing
  // to wandering; IsGrazing is still false.
  a->SetBool("IsWandering", true);
  a->SetBool("IsFleeing", false);
  a->SetInteger("WanderingState", 2);
  engine.RunFrames(30, kFrame);
  EXPECT_EQ(tag(), "Run") << "the third walking variation trots";
  a->SetTrigger("IsDead");
  engine.RunFrames(3, kFrame);
  EXPECT_EQ(tag(), "Dead");
  // IsWandering is still true during these 3 s, so the dead state must hold against a flag that
  // would otherwise set the animal walking.
  engine.RunFrames(30, kFrame);
  EXPECT_EQ(tag(), "Dead") << "and stays dead";
}

}  // namespace
