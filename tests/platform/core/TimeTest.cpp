// Game time: the time scale, delayed calls and timed sequences.

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Notification.h"
#include "platform/core/WorldHash.h"
#include "support/Recorder.h"

#include <gtest/gtest.h>

using testsupport::Journal;
using testsupport::Recorder;

namespace {

// A behaviour whose sequences write what they do into the journal.
class Sequencer : public rt::Behaviour {
  RT_COMPONENT(Sequencer, rt::Behaviour)
 public:
  std::shared_ptr<rt::AsyncOperation> operation;

  // Has no end of its own; it runs until it is stopped or its object is deactivated or destroyed.
  // The interval is taken by value, so the sequence keeps its own copy across the waits.
  rt::Sequence Tick(float interval) {
    for (int i = 1;; ++i) {
      co_await rt::WaitSeconds(interval);
      Journal().push_back("tick " + std::to_string(i));
    }
  }
  // Writes before it waits, so the first line appears during the start call itself, not in the
  // next frame.
  rt::Sequence EveryFrame() {
    for (;;) {
      Journal().push_back("frame " + std::to_string(rt::Time::FrameCount()));
      co_await rt::NextFrame();
    }
  }
  rt::Sequence Inner() {
    Journal().push_back("inner begins");
    co_await rt::WaitSeconds(0.1f);
    Journal().push_back("inner ends");
  }
  rt::Sequence Outer() {
    Journal().push_back("outer begins");
    // The outer sequence stays suspended until Inner has run to its end, including Inner's own
    // wait.
    co_await Inner();
    Journal().push_back("outer resumes");
    // Read only when the sequence gets here, so a test must set the operation before then.
    co_await rt::WaitFor(operation);
    Journal().push_back("operation done");
  }
  rt::Sequence Named() {
    Journal().push_back("named runs");
    // Long enough that the sequence is still running whenever a test looks at it.
    co_await rt::WaitSeconds(100);
  }
};

// Starting a sequence by name alone needs this entry. The other sequences have none and are
// started by passing the sequence itself.
RT_REGISTER(Sequencer) { t.Op<&Sequencer::Named>("Named"); }

// An operation that finishes when the test says so, which makes the moment of resuming exact.
class Flag : public rt::AsyncOperation {
 public:
  bool done = false;
  bool IsDone() const override { return done; }
};

class TimeTest : public testing::Test {
 protected:
  void SetUp() override { Journal().clear(); }
  rt::Engine engine;
};

TEST_F(TimeTest, DelayedCallRunsAfterItsGameTimeAndTimeScaleStretchesIt) {
  rt::GameObject* a = engine.CreateObject("A");
  auto* r = a->AddComponent<Recorder>();
  // Gets Start out of the way, so that the journal is empty until the delayed call runs.
  engine.Frame(0.1f);
  Journal().clear();

  engine.SetTimeScale(0.5f);
  r->Invoke("Say", 1.0f, std::string("hello"));
  EXPECT_TRUE(r->IsInvoking("Say"));
  // Each frame adds 0.1 x 0.5 = 0.05 s of game time. After 19 frames that is 0.95 s; the twentieth
  // makes 1.0 s and runs the call, which is then no longer pending.
  engine.RunFrames(19, 0.1f);
  EXPECT_TRUE(Journal().empty()) << "19 frames of 0.1 s at half speed are 0.95 s of game time";
  engine.Frame(0.1f);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"Say hello A"}));
  EXPECT_FALSE(r->IsInvoking("Say"));
}

TEST_F(TimeTest, DelayedCallsEndWithTheirObjectAndCanBeCancelled) {
  rt::GameObject* a = engine.CreateObject("A");
  auto* r = a->AddComponent<Recorder>();
  rt::GameObject* b = engine.CreateObject("B");
  auto* rb = b->AddComponent<Recorder>();
  Journal().clear();

  r->Invoke("Ping", 0.5f);
  // The first call comes after 0.1 s and the next ones 0.1 s apart, so there is one in each of the
  // three frames before it is cancelled.
  rb->InvokeRepeating("Ping", 0.1f, 0.1f);
  engine.Destroy(a);
  engine.RunFrames(3, 0.1f);
  rb->CancelInvoke("Ping");
  // Runs well past 0.5 s, when A's call would have been due, so its absence means that it was
  // dropped and not merely late.
  engine.RunFrames(10, 0.1f);
  // The first frame gives the first five lines: A was marked for destruction before it, yet still
  // starts and is destroyed only after the frame's delayed calls. The last two pings belong to the
  // second and third frames.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"Start A", "Start B", "Ping B", "OnDisable A", "OnDestroy A",
                                                 "Ping B", "Ping B"}))
      << "the destroyed object's call never runs; the repeating call stops when cancelled";
}

TEST_F(TimeTest, UnknownOperationIsReportedNotScheduled) {
  auto* r = engine.CreateObject("A")->AddComponent<Recorder>();
  rt::LogCapture log;
  r->Invoke("Missing", 1.0f);
  EXPECT_TRUE(log.Contains("has no operation 'Missing'"));
  EXPECT_FALSE(r->IsInvoking("Missing"));
}

TEST_F(TimeTest, SequenceWaitsGameSecondsAndEndsWhenItsObjectIsDeactivated) {
  rt::GameObject* a = engine.CreateObject("A");
  auto* s = a->AddComponent<Sequencer>();
  s->StartSequence("Tick", s->Tick(0.5f));
  // Ten frames make 1.0 s, so ticks fall at 0.5 s and 1.0 s.
  engine.RunFrames(10, 0.1f);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"tick 1", "tick 2"}));
  EXPECT_TRUE(s->IsSequenceRunning("Tick"));

  a->SetActive(false);
  // The sequence is over as soon as the object is switched off, with no frame needed in between.
  EXPECT_FALSE(s->IsSequenceRunning("Tick"));
  a->SetActive(true);
  engine.RunFrames(10, 0.1f);
  EXPECT_EQ(Journal().size(), 2u) << "a deactivated object's sequences are over, not paused";
  EXPECT_EQ(engine.Sequences().RunningCount(), 0u);
}

TEST_F(TimeTest, SequenceStartedInAFrameResumesInTheNextFramesSequenceStep) {
  auto* s = engine.CreateObject("A")->AddComponent<Sequencer>();
  // Brings the frame count to 1, so the line written by the start call reads "frame 1" and the two
  // frames that follow write 2 and 3.
  engine.Frame(0.02f);
  s->StartSequence("Frames", s->EveryFrame());
  engine.RunFrames(2, 0.02f);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"frame 1", "frame 2", "frame 3"}))
      << "the first step runs at the start call, then once per frame";
}

TEST_F(TimeTest, NestedSequenceAndAsynchronousOperation) {
  auto* s = engine.CreateObject("A")->AddComponent<Sequencer>();
  auto flag = std::make_shared<Flag>();
  // The test and the behaviour share one flag object, so setting done here is seen by the waiting
  // sequence.
  s->operation = flag;
  s->StartSequence("Outer", s->Outer());
  // 6 x 0.02 s = 0.12 s, just past Inner's 0.1 s. The outer sequence then resumes and stops again
  // at the unfinished operation.
  engine.RunFrames(6, 0.02f);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"outer begins", "inner begins", "inner ends", "outer resumes"}));
  flag->done = true;
  engine.Frame(0.02f);
  EXPECT_EQ(Journal().back(), "operation done");
  EXPECT_EQ(engine.Sequences().RunningCount(), 0u);
}

TEST_F(TimeTest, SequencesStartAndStopByNameAndCanReplaceARunningOne) {
  auto* s = engine.CreateObject("A")->AddComponent<Sequencer>();
  s->StartSequence("Named");
  // Replacing ends the sequence already running under that name, so the body has begun twice but
  // only one is counted as running.
  s->StartSequence("Named", s->Named(), /*replaceRunning=*/true);
  EXPECT_EQ(engine.Sequences().RunningCount(), 1u);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"named runs", "named runs"}));
  s->StopSequence("Named");
  EXPECT_FALSE(s->IsSequenceRunning("Named"));
}

TEST_F(TimeTest, SequenceOfADestroyedObjectEnds) {
  rt::GameObject* a = engine.CreateObject("A");
  auto* s = a->AddComponent<Sequencer>();
  s->StartSequence("Tick", s->Tick(0.1f));
  // With frames of 0.1 s the delay of 0.25 s is reached in the third frame, at 0.3 s. Its tick
  // still comes, since destruction waits for the end of the frame; the remaining seven frames add
  // nothing.
  engine.Destroy(a, 0.25f);
  engine.RunFrames(10, 0.1f);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"tick 1", "tick 2", "tick 3"}));
  EXPECT_EQ(engine.Sequences().RunningCount(), 0u);
}

TEST_F(TimeTest, NotificationCallsInOrderAndSurvivesUnsubscribingDuringARaise) {
  rt::Notification<int> note;
  std::vector<std::string> got;
  // Declared ahead of the first handler, which captures it by reference; the real token is stored
  // before the first raise.
  rt::Notification<int>::Token second = 0;
  note.Subscribe([&](int v) {
    got.push_back("first " + std::to_string(v));
    // The second handler is removed while the raise that would have reached it is under way, so it
    // is skipped at once, yet the third is still called. On the next raise the token is already
    // gone and unsubscribing changes nothing.
    note.Unsubscribe(second);
  });
  second = note.Subscribe([&](int v) { got.push_back("second " + std::to_string(v)); });
  auto* r = engine.CreateObject("A")->AddComponent<Recorder>();
  note.Subscribe([&](int) { got.push_back("third"); });
  note.Raise(1);
  note.Raise(2);
  EXPECT_EQ(got, (std::vector<std::string>{"first 1", "third", "first 2", "third"}));

  rt::Notification<> plain;
  Journal().clear();
  plain.Subscribe(r, &Recorder::Ping);
  plain.Subscribe(r, &Recorder::Ping);
  plain.Unsubscribe(r, &Recorder::Ping);
  plain.Raise();
  EXPECT_EQ(Journal(), (std::vector<std::string>{"Ping A"})) << "the same callable unsubscribes one subscription";
  engine.Destroy(&r->gameObject());
  engine.Frame(0.02f);
  // The count is checked after this raise, which must neither call into the destroyed recorder nor
  // fail.
  plain.Raise();
  EXPECT_EQ(plain.Count(), 0u) << "a destroyed owner's subscription is dropped";
}

TEST_F(TimeTest, SeededRandomIsRepeatableAndInRange) {
  rt::RandomSource a(42), b(42);
  for (int i = 0; i < 1000; ++i) {
    int x = a.Range(3, 7);
    // Both sources must be asked for the same kinds of numbers in the same order; one extra draw
    // on either side would shift everything after it.
    ASSERT_EQ(x, b.Range(3, 7));
    // Whole numbers leave out the upper end, while the fractional range below is allowed to
    // include it.
    ASSERT_TRUE(x >= 3 && x < 7);
    float f = a.Range(-1.0f, 1.0f);
    ASSERT_EQ(f, b.Range(-1.0f, 1.0f));
    ASSERT_TRUE(f >= -1.0f && f <= 1.0f);
  }
  EXPECT_EQ(a.Range(5, 5), 5) << "an empty range gives its lower end";
}

}  // namespace

namespace {

// Wanders by random steps at random intervals, spawning and destroying markers.
class Drifter : public rt::Behaviour {
  RT_COMPONENT(Drifter, rt::Behaviour)
 public:
  void Start() override { StartSequence("Drift", Drift()); }
  void FixedUpdate() override {
    // Draws from the same random source as the sequence below, so the result depends on the order
    // in which the engine runs steps and sequences. A change in that order shows up in the hashes.
    transform().Translate(rt::Vec3{rt::Random::Range(-1.0f, 1.0f), 0, 0.1f} * rt::Time::DeltaTime());
  }
  rt::Sequence Drift() {
    for (;;) {
      // Each round draws three numbers in separate statements, for the wait, the name and the
      // lifetime. That keeps their order fixed, which repeatable runs need.
      co_await rt::WaitSeconds(rt::Random::Range(0.05f, 0.3f));
      rt::GameObject* marker = rt::CreateObject("Marker" + std::to_string(rt::Random::Range(0, 100)));
      marker->transform().SetPosition(transform().Position());
      rt::Destroy(marker, rt::Random::Range(0.1f, 1.0f));
    }
  }
};
RT_REGISTER(Drifter) {}

std::vector<uint64_t> RunDrifters(uint64_t seed) {
  rt::Engine engine({.seed = seed});
  for (int i = 0; i < 20; ++i) engine.CreateObject("D" + std::to_string(i))->AddComponent<Drifter>();
  std::vector<uint64_t> hashes;
  for (int f = 0; f < 200; ++f) {
    // Uneven frame times, the same in every run, so frames and fixed steps don't line up neatly.
    engine.Frame(f % 3 == 0 ? 0.033f : 0.016f);
    hashes.push_back(rt::WorldHash(engine));
  }
  return hashes;
}

TEST(DeterminismTest, SameSeedAndFrameTimesGiveTheSameWorldEveryFrame) {
  // The two runs follow one another in one process, so anything left over from the first engine
  // that reached the second would show as a difference. Comparing every frame's hash also catches
  // a split that later evens out.
  EXPECT_EQ(RunDrifters(7), RunDrifters(7));
  EXPECT_NE(RunDrifters(7).back(), RunDrifters(8).back()) << "the seed reaches the game";
}

}  // namespace
