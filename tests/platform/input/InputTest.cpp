// The input system fed directly: key edges frame by frame, axis smoothing, pointer, touches.

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr float kFrame = 0.1f;  // seconds per frame in these tests

// Game code's view: what Update saw of one key, frame by frame.
class KeyWatcher : public rt::Behaviour {
  // Reads through the static rt::Input, as game code does, while the tests feed and read the
  // InputSystem itself; comparing both shows that Update sees the state that remains after the
  // frame.
  RT_COMPONENT(KeyWatcher, rt::Behaviour)
 public:
  std::vector<std::string> seen;
  void Update() override {
    std::string s;
    s += rt::Input::GetKey(rt::Key::F) ? "held" : "-";
    if (rt::Input::GetKeyDown(rt::Key::F)) s += " down";
    if (rt::Input::GetKeyUp(rt::Key::F)) s += " up";
    seen.push_back(s);
  }
};
RT_REGISTER(KeyWatcher) {}

// Builds the same words as KeyWatcher::Update, so that one expected string serves both views. A
// change of wording must be made in both.
std::string State(const rt::InputSystem& in, rt::Key key) {
  std::string s = in.GetKey(key) ? "held" : "-";
  if (in.GetKeyDown(key)) s += " down";
  if (in.GetKeyUp(key)) s += " up";
  return s;
}

TEST(Input, KeyEdgesFollowTheFramesTheyArriveBefore) {
  rt::Engine engine;
  auto& in = engine.Get<rt::InputSystem>();
  auto* watcher = engine.CreateObject("watcher")->AddComponent<KeyWatcher>();
  using K = rt::Key;

  struct Row {
    std::vector<std::pair<K, bool>> before;  // events fed before the frame
    std::string expected;                    // what the frame shows for F
    const char* why;
  };
  // The rows are one continuous run: each starts from the state the row before it left. A key
  // changes at most once a frame, and what is left over waits in order. Press, release, press
  // before one frame therefore spreads over three: "held down", "- up", "held down". Without the
  // wait a quick tap would cancel itself out and Update would never see it.
  const std::vector<Row> rows = {
      {{{K::F, true}}, "held down", "a press shows as down and held in its frame"},
      {{}, "held", "the next frame it is only held"},
      {{{K::F, true}}, "held", "a repeated press of a held key is no new edge"},
      {{{K::F, false}}, "- up", "a release shows as up in its frame"},
      {{{K::F, false}}, "-", "releasing a key that is up changes nothing"},
      {{{K::F, true}, {K::F, false}}, "held down", "a tap within one frame is first seen pressed"},
      {{}, "- up", "and released at the following frame"},
      {{{K::F, true}, {K::F, false}, {K::F, true}}, "held down", "press, release, press in one frame"},
      {{}, "- up", "keeps its order over the next frames: release"},
      {{}, "held down", "then press again"},
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    for (auto [key, down] : rows[i].before) down ? in.PressKey(key) : in.ReleaseKey(key);
    engine.Frame(kFrame);
    EXPECT_EQ(State(in, K::F), rows[i].expected) << "frame " << i + 1 << ": " << rows[i].why;
    // The watcher was added before the first frame, so Update has run by now and its last entry
    // belongs to this frame.
    EXPECT_EQ(watcher->seen.back(), rows[i].expected) << "frame " << i + 1 << ": Update sees the same";
  }
  EXPECT_FALSE(in.GetKey(K::G)) << "other keys are untouched";

  // Pointer buttons are keys Mouse0..Mouse2 under another name.
  in.PointerButton(1, true);
  engine.Frame(kFrame);
  EXPECT_TRUE(rt::Input::GetMouseButtonDown(1) && rt::Input::GetMouseButton(1) && in.GetKeyDown(K::Mouse1));
  EXPECT_FALSE(rt::Input::GetMouseButton(0));
  in.PointerButton(1, false);
  engine.Frame(kFrame);
  EXPECT_TRUE(rt::Input::GetMouseButtonUp(1) && !rt::Input::GetMouseButton(1));
  EXPECT_FALSE(rt::Input::GetMouseButton(7)) << "a button that does not exist reads up";
}

TEST(Input, EventsFedDuringAFrameWaitForTheNext) {
  rt::Engine engine;
  auto& in = engine.Get<rt::InputSystem>();
  engine.Frame(kFrame);
  // Feeding only queues the event; Frame applies it at its start. Code running within a frame thus
  // sees one unchanging state.
  in.PressKey(rt::Key::Space);
  EXPECT_FALSE(in.GetKey(rt::Key::Space)) << "nothing changes before the next frame begins";
  engine.Frame(kFrame);
  EXPECT_TRUE(in.GetKeyDown(rt::Key::Space));
}

TEST(Input, HorizontalAxisEasesTowardItsKeysAndSnapsWhenReversing) {
  rt::Engine engine;
  auto& in = engine.Get<rt::InputSystem>();
  using K = rt::Key;
  // The action runs later, in the loop below, so the key is captured by value: a reference to the
  // parameter would dangle once press returns.
  auto press = [&](K k) { return [&in, k] { in.PressKey(k); }; };
  auto release = [&](K k) { return [&in, k] { in.ReleaseKey(k); }; };
  auto both = [](std::function<void()> a, std::function<void()> b) { return [a, b] {
      a();
      b();
    }; };
  auto none = [] {};

  struct Row {
    std::function<void()> before;
    float value, raw;
    const char* why;
  };
  // One run again, each row going on from the last. At 3 units/s a 0.1 s frame moves the axis by
  // 0.3. When the raw value has the opposite sign the axis first drops to 0, so reversing from 1.0
  // gives -0.3, not 0.7. Both keys together give raw 0, which has no sign to oppose, so -0.6 eases
  // to -0.3 without a snap. In the last row D is still held: -0.5 snaps to 0 and rises to 0.3;
  // without the snap it would read -0.2.
  const std::vector<Row> rows = {
      {press(K::D), 0.3f, 1, "D held: 3 units/s toward +1"},
      {none, 0.6f, 1, ""},
      {none, 0.9f, 1, ""},
      {none, 1.0f, 1, "and stops at 1"},
      {both(release(K::D), press(K::LeftArrow)), -0.3f, -1, "reversing snaps to 0 first"},
      {none, -0.6f, -1, ""},
      {press(K::D), -0.3f, 0, "both directions held: back toward 0 at 3 units/s"},
      {release(K::LeftArrow), 0.3f, 1, "only D again: snap from -0.3 to 0, then +0.3"},
      {release(K::D), 0.0f, 0, "let go: 0.3 falls to 0 in one frame"},
      {none, 0.0f, 0, "and rests"},
      {[&in] {
         in.PressKey(K::D);
         in.SetAxis(rt::Axis::Horizontal, -0.5f);
       },
       -0.5f, -0.5f,
       "a set value wins over the keys"},
      {none, -0.5f, -0.5f, "and holds"},
      {[&in] { in.ClearAxis(rt::Axis::Horizontal); }, 0.3f, 1, "cleared: the keys drive it again"},
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    rows[i].before();
    engine.Frame(kFrame);
    // The smoothed value is a sum of float steps and needs a tolerance; the raw one is set
    // directly and is compared exactly.
    EXPECT_NEAR(rt::Input::GetAxis("Horizontal"), rows[i].value, 1e-5f) << "frame " << i + 1 << ": " << rows[i].why;
    EXPECT_EQ(rt::Input::GetAxisRaw("Horizontal"), rows[i].raw) << "frame " << i + 1 << ": " << rows[i].why;
  }
  EXPECT_EQ(in.GetAxis(rt::Axis::Vertical), 0.0f) << "Vertical did not move with A/D";

  in.PressKey(K::UpArrow);
  engine.RunFrames(2, kFrame);
  EXPECT_NEAR(rt::Input::GetAxis("vertical"), 0.6f, 1e-5f) << "Vertical follows the up arrow; names ignore case";
}

TEST(Input, PointerMovementScrollAndCursorFlags) {
  rt::Engine engine;
  auto& in = engine.Get<rt::InputSystem>();
  // This move and its frame settle a starting point, so that the next frame's movement is measured
  // from (100, 50).
  in.SetPointer({100, 50});
  engine.Frame(kFrame);
  in.SetPointer({120, 60});
  in.SetPointer({130, 10});
  in.Scroll(2);
  engine.Frame(kFrame);
  EXPECT_EQ(rt::Input::MousePosition(), rt::Vec2(130, 10));
  // The two moves are (20, 10) and (10, -50), which add up to (30, -40), the same as last position
  // less first.
  EXPECT_EQ(rt::Input::MouseDelta(), rt::Vec2(30, -40)) << "movement sums this frame's moves";
  // 30 pixels in a frame of 0.1 s. The Mouse X and Mouse Y axes below read a tenth of the movement
  // in pixels, and the wheel a tenth of its notches.
  EXPECT_NEAR(rt::Input::MouseVelocity().x, 300.0f, 1e-3f) << "pixels per second";
  EXPECT_NEAR(rt::Input::GetAxis("Mouse X"), 3.0f, 1e-5f);
  EXPECT_NEAR(rt::Input::GetAxis("Mouse Y"), -4.0f, 1e-5f);
  EXPECT_NEAR(rt::Input::GetAxis("Mouse ScrollWheel"), 0.2f, 1e-6f);
  engine.Frame(kFrame);
  EXPECT_EQ(rt::Input::MouseDelta(), rt::Vec2(0, 0)) << "a still pointer has no movement";
  EXPECT_EQ(rt::Input::GetAxis("Mouse ScrollWheel"), 0.0f) << "scroll lasts one frame";

  // A locked cursor: the front end feeds relative motion.
  rt::Input::SetCursorLocked(true);
  rt::Input::SetCursorVisible(false);
  // Relative motion comes through as movement exactly as fed, with no absolute position needed
  // from the front end.
  in.MovePointer({-5, 2});
  engine.Frame(kFrame);
  EXPECT_TRUE(rt::Input::CursorLocked());
  EXPECT_FALSE(rt::Input::CursorVisible());
  EXPECT_EQ(rt::Input::MouseDelta(), rt::Vec2(-5, 2));
}

TEST(Input, UnknownAxisReadsZeroAndWarnsOnce) {
  rt::Engine engine;
  rt::LogCapture log;
  EXPECT_EQ(rt::Input::GetAxis("Horizonal"), 0.0f);
  EXPECT_EQ(rt::Input::GetAxis("Horizonal"), 0.0f);
  // Setting an unknown axis reports failure through its result and adds no second warning, as the
  // name was already warned about by the reads above.
  EXPECT_FALSE(rt::Input::Current().SetAxis("Horizonal", 1));
  EXPECT_EQ(log.Lines("warning").size(), 1u) << "one warning per unknown name";
  EXPECT_TRUE(log.Contains("no axis named \"Horizonal\""));
}

TEST(Input, TouchesGoThroughTheirPhases) {
  rt::Engine engine;
  auto& in = engine.Get<rt::InputSystem>();
  auto phases = [&] {
    std::string s;
    for (const rt::Touch& t : in.Touches()) {
      // Indexed by the phase's number, so the names must stand in the order of the enum's values.
      static const char* kNames[] = {"began", "moved", "stationary", "ended"};
      s += std::to_string(t.fingerId) + ":" + kNames[static_cast<int>(t.phase)] + " ";
    }
    return s;
  };
  in.TouchDown(0, {10, 10});
  engine.Frame(kFrame);
  EXPECT_EQ(phases(), "0:began ");
  // Finger 1 lands and lifts before the same frame. Like a key tap it shows one change a frame:
  // began now, ended in the next frame, gone in the one after.
  in.TouchMove(0, {15, 10});
  in.TouchDown(1, {50, 50});
  in.TouchUp(1);
  engine.Frame(kFrame);
  EXPECT_EQ(phases(), "0:moved 1:began ") << "a finger lifted as it lands is seen landing first";
  EXPECT_EQ(rt::Input::GetTouch(0).deltaPosition, rt::Vec2(5, 0));
  engine.Frame(kFrame);
  EXPECT_EQ(phases(), "0:stationary 1:ended ");
  in.TouchUp(0);
  engine.Frame(kFrame);
  EXPECT_EQ(phases(), "0:ended ");
  engine.Frame(kFrame);
  EXPECT_EQ(rt::Input::TouchCount(), 0) << "ended fingers are gone the frame after";
}

TEST(Input, SteadyFramesOfInputAllocateNothing) {
  rt::Engine engine;
  auto& in = engine.Get<rt::InputSystem>();
  rt::InputScript script;
  // Sixty frames of events outlast the fifty frames run below, so the script is still feeding
  // input during the whole count. D goes down on odd frames and up on even ones, giving an edge in
  // each.
  for (int frame = 1; frame <= 60; ++frame) {
    script.AtFrame(frame, rt::InputEvent::KeyChange(rt::Key::D, frame % 2 == 1));
    script.AtFrame(frame, rt::InputEvent::Pointer(rt::InputEvent::Kind::PointerTo, {frame * 3.0f, 20}));
  }
  in.Play(script);
  float sum = 0;
  auto frame = [&](int i) {
    if (i % 2 == 0) {  // a tap, whose release waits a frame
      in.PressKey(rt::Key::Space);
      // The second press of a key already down takes the path that must drop a repeat without
      // giving an edge.
      in.PressKey(rt::Key::Space);
      in.ReleaseKey(rt::Key::Space);
    }
    // Every fourth frame leaves the finger time to begin, end and disappear before the same id
    // lands again.
    if (i % 4 == 0) {
      in.TouchDown(0, {1, 1});
      in.TouchUp(0);
    }
    in.Scroll(1);
    engine.Frame(0.02f);
    sum += rt::Input::GetAxis("Horizontal") + rt::Input::GetAxis("Mouse X") + (rt::Input::GetKey(rt::Key::Space) ? i : 0);
  };
  // Lets queues and lists grow to the size they need first, so that the count below covers only
  // steady frames.
  for (int i = 0; i < 10; ++i) frame(i);  // warm up

  long allocated = 0;
  {
    // The counter lives only in this block and its result is copied out, so what the checks below
    // may allocate is not counted.
    testsupport::AllocationCounter counter;
    for (int i = 10; i < 50; ++i) frame(i);
    allocated = counter.Count();
  }
  EXPECT_EQ(allocated, 0) << "feeding, scripts and reading by name must not allocate in steady frames";
  // Shows that the input really arrived: frames in which nothing happened would also allocate
  // nothing.
  EXPECT_NE(sum, 0.0f);
}

}  // namespace
