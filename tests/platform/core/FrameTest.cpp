// The steps of one frame as the engine runs them, journaled by a recording behaviour and a
// recording system: their order, how scaled and capped frame time drives the fixed steps,
// what a phase may not do to the scene, and the systems' notice of a scene unload.

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "support/Recorder.h"

#include <gtest/gtest.h>

using testsupport::Journal;
using testsupport::Recorder;
using testsupport::RecordingSystem;
using Lines = std::vector<std::string>;

namespace {

class FrameTest : public testing::Test {
 protected:
  void SetUp() override { Journal().clear(); }
  rt::Engine engine;

  // A recorder of every frame call on a new top-level object named after it.
  Recorder* Add(const std::string& label) {
    auto* r = engine.CreateObject(label)->AddComponent<Recorder>();
    r->label = label;
    r->recordFrames = true;
    return r;
  }
};

// Appends `times` copies of `lines` to `out`.
void Repeat(Lines& out, int times, const Lines& lines) {
  for (int i = 0; i < times; ++i) out.insert(out.end(), lines.begin(), lines.end());
}

TEST_F(FrameTest, EveryStepOfTheFrameRunsInItsPlace) {
  engine.Get<RecordingSystem>();
  Recorder* a = Add("A");
  a->InvokeRepeating("Ping", 0, 0.02f);
  a->StartSequence("Pulse");
  Journal().clear();

  engine.Frame(0.02f);
  EXPECT_EQ(Journal(), (Lines{"BeginFrame System", "Start A", "FixedUpdate A", "FixedStep System", "Update A",
                              "AfterUpdate System", "Ping A", "Resume A", "LateUpdate A", "AnimationPass System",
                              "EndFrame System"}))
      << "first frame: input, Start, one fixed step, Update, the delayed call before the sequence, LateUpdate, "
         "the animation pass, the end of the frame";

  Journal().clear();
  engine.Destroy(&a->gameObject());
  engine.AtEndOfFrame([] { Journal().push_back("end-of-frame task"); });
  engine.Frame(0.02f);
  EXPECT_EQ(Journal(), (Lines{"BeginFrame System", "FixedUpdate A", "FixedStep System", "Update A",
                              "AfterUpdate System", "Ping A", "Resume A", "LateUpdate A", "AnimationPass System",
                              "OnDisable A", "OnDestroy A", "end-of-frame task", "EndFrame System"}))
      << "a destroyed object lives through the frame's phases; its destruction, then the end-of-frame tasks, "
         "then the systems' EndFrame close the frame";
}

TEST_F(FrameTest, TimeScaleDrivesFixedStepsAndDelaysAndZeroPausesThem) {
  engine.Get<RecordingSystem>();
  Recorder* a = Add("A");
  a->pulseSeconds = 0.02f;
  engine.Frame(0.02f);
  a->StartSequence("Pulse");
  a->Invoke("Ping", 0.02f);
  Journal().clear();

  engine.SetTimeScale(0);
  engine.RunFrames(3, 0.02f);
  Lines paused;
  Repeat(paused, 3,
         {"BeginFrame System", "Update A", "AfterUpdate System", "LateUpdate A", "AnimationPass System",
          "EndFrame System"});
  EXPECT_EQ(Journal(), paused) << "paused: frames go on, but no fixed step, delayed call or timed wait comes due";
  EXPECT_NEAR(engine.Time(), 0.02, 1e-6) << "game time stands still";
  EXPECT_NEAR(engine.UnscaledTime(), 0.08, 1e-6);

  Journal().clear();
  engine.SetTimeScale(0.5f);
  engine.RunFrames(2, 0.02f);
  EXPECT_EQ(Journal(), (Lines{"BeginFrame System", "Update A", "AfterUpdate System", "LateUpdate A",
                              "AnimationPass System", "EndFrame System",
                              "BeginFrame System", "FixedUpdate A", "FixedStep System", "Update A",
                              "AfterUpdate System", "Ping A", "Resume A", "LateUpdate A", "AnimationPass System",
                              "EndFrame System"}))
      << "at half speed two frames of 0.02 s hold one fixed step, and the 0.02 s delays come due in the second";
}

TEST_F(FrameTest, ALongFrameCountsAsAtMostTheMaximumDeltaTime) {
  struct Case {
    float frameSeconds, timeScale;
    int fixedSteps;      // of 0.02 s
    double gameSeconds;  // game time after the frame
  };
  const Case cases[] = {
      {2.0f, 1, 16, 1.0 / 3.0},    // capped at 1/3 s
      {0.25f, 1, 12, 0.25},        // under the cap: all of it
      {2.0f, 0.5f, 8, 1.0 / 6.0},  // the cap applies before the time scale
  };
  for (const Case& c : cases) {
    rt::Engine fresh;
    fresh.Get<RecordingSystem>();
    fresh.SetTimeScale(c.timeScale);
    auto* a = fresh.CreateObject("A")->AddComponent<Recorder>();
    a->recordFrames = true;
    Journal().clear();

    fresh.Frame(c.frameSeconds);
    Lines expected{"BeginFrame System", "Start A"};
    Repeat(expected, c.fixedSteps, {"FixedUpdate A", "FixedStep System"});
    expected.insert(expected.end(), {"Update A", "AfterUpdate System", "LateUpdate A", "AnimationPass System",
                                     "EndFrame System"});
    EXPECT_EQ(Journal(), expected) << "a frame of " << c.frameSeconds << " s at time scale " << c.timeScale;
    EXPECT_NEAR(fresh.Time(), c.gameSeconds, 1e-6) << c.frameSeconds << " s at " << c.timeScale;
    EXPECT_NEAR(fresh.DeltaTime(), c.gameSeconds, 1e-6);
    EXPECT_EQ(fresh.UnscaledDeltaTime(), c.frameSeconds) << "the unscaled frame time is not capped";
  }
}

TEST_F(FrameTest, DestroyImmediateIsRefusedWhileAPhaseRunsAndDoneAtOnceOutsideFrames) {
  Recorder* a = Add("A");
  Recorder* b = Add("B");
  a->partner = &b->gameObject();
  rt::Ref<rt::GameObject> refB = &b->gameObject();
  engine.Frame(0.02f);
  a->Invoke("DestroyPartnerNow", 0);
  Journal().clear();
  rt::LogCapture log;

  engine.Frame(0.02f);
  EXPECT_EQ(Journal(), (Lines{"FixedUpdate A", "FixedUpdate B", "Update A", "Update B", "LateUpdate A", "LateUpdate B"}))
      << "B is not destroyed under the phases that still call it";
  EXPECT_TRUE(refB);
  EXPECT_TRUE(log.Contains("DestroyImmediate during a frame phase is refused; use Destroy"));

  Journal().clear();
  a->DestroyPartnerNow();
  EXPECT_EQ(Journal(), (Lines{"OnDisable B", "OnDestroy B"})) << "between frames it takes effect at once";
  EXPECT_FALSE(refB);
}

// Systems standing for input, the game's own service and navigation, by hook order.
struct InputSystem : RecordingSystem {
  InputSystem() : RecordingSystem("Input", -1000) {}
};
struct GameSystem : RecordingSystem {
  GameSystem() : RecordingSystem("Game", 0) {}
};
struct NavSystem : RecordingSystem {
  NavSystem() : RecordingSystem("Nav", 100) {}
};
struct WebSystem : RecordingSystem {
  WebSystem() : RecordingSystem("Web", -50) {}
};

// The journal lines that begin with one of `prefixes`.
Lines Only(std::initializer_list<std::string_view> prefixes) {
  Lines out;
  for (const std::string& line : Journal()) {
    for (std::string_view p : prefixes) {
      if (line.starts_with(p)) out.push_back(line);
    }
  }
  return out;
}

TEST_F(FrameTest, SystemsHearOfASceneUnloadInHookOrderBeforeItsObjectsGo) {
  engine.Get<NavSystem>();
  engine.Get<RecordingSystem>();
  engine.Get<InputSystem>();
  engine.Get<GameSystem>();
  engine.ReplaceActiveScene("Level1");
  Add("A");
  Journal().clear();

  engine.ReplaceActiveScene("Level2");
  EXPECT_EQ(Journal(), (Lines{"SceneUnloading Input Level1", "SceneUnloading System Level1", "SceneUnloading Game Level1",
                              "SceneUnloading Nav Level1", "OnDisable A", "OnDestroy A"}))
      << "by order, equal orders in creation order, all before the scene's objects are disabled";

  // The way a finished load replaces the scene: from the end of a frame in which a system
  // was added, whose hooks only join the frame's lists at the next frame.
  Add("B");
  engine.AtEndOfFrame([&] {
    engine.Get<WebSystem>();
    engine.ReplaceActiveScene("Level3");
  });
  Journal().clear();
  engine.Frame(0.02f);
  EXPECT_EQ(Only({"SceneUnloading", "OnDestroy", "EndFrame"}),
            (Lines{"SceneUnloading Input Level2", "SceneUnloading Web Level2", "SceneUnloading System Level2",
                   "SceneUnloading Game Level2", "SceneUnloading Nav Level2", "OnDestroy B", "EndFrame Input",
                   "EndFrame System", "EndFrame Game", "EndFrame Nav"}))
      << "the new system hears of the unload in its place; its frame hooks wait for the next frame";
  engine.Frame(0.02f);
  EXPECT_EQ(Only({"BeginFrame"}).size(), 9u) << "four systems, then five";
}

// Brings in another system the first time it hears of an unload, as a service started for
// the next level would.
struct Newcomer : RecordingSystem {
  Newcomer() : RecordingSystem("Newcomer", -10) {}
};
struct Recruiter : RecordingSystem {
  explicit Recruiter(rt::Engine& e) : RecordingSystem("Recruiter", 0), engine(e) {}
  void SceneUnloading(rt::Scene& scene) override {
    RecordingSystem::SceneUnloading(scene);
    engine.Get<Newcomer>();
  }
  rt::Engine& engine;
};

TEST_F(FrameTest, ASystemMadeWhileAnUnloadIsAnnouncedHearsOfTheNextOne) {
  engine.Get<Recruiter>();
  engine.Get<NavSystem>();
  engine.ReplaceActiveScene("Level1");
  EXPECT_EQ(Journal(), (Lines{"SceneUnloading Recruiter Untitled", "SceneUnloading Nav Untitled"}))
      << "the systems there when the unload began, and only those";
  Journal().clear();
  engine.ReplaceActiveScene("Level2");
  EXPECT_EQ(Journal(), (Lines{"SceneUnloading Newcomer Level1", "SceneUnloading Recruiter Level1",
                              "SceneUnloading Nav Level1"}));
}

}  // namespace
