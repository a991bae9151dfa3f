// The player's driving input: on-screen buttons pressed through the interface's event
// system, and keys and axes read every frame off mobile platforms, as the driving
// controller of the rig's bike receives them.

#include "DrivingSupport.h"
#include "VehicleRig.h"
#include "platform/input/InputSystem.h"

#include <gtest/gtest.h>

#include <optional>

using namespace vehicletest;
using game::VehicleInput;
using game::VehiclesInputType;

namespace {

using Kinds = std::vector<VehiclesInputType>;
using Flags = std::vector<bool>;

// The rig's bike under its player's control, with a row of on-screen driving buttons along
// the bottom of the screen, one per kind given.
struct ButtonPanel {
  // The order of the members matters: the others work on the rig's engine and so come after it.
  // They are destroyed in reverse, which lets the brake journals unsubscribe through their plain
  // references before the rig goes.
  VehicleRig rig{QuadLayout(), {}, Driver::Controller};
  rt::InputSystem& input = rig.engine.Get<rt::InputSystem>();
  RidingButtons buttons;
  InputJournal announced{*rig.controller};
  BrakeJournal starts{VehicleInput::StartBreak()};
  BrakeJournal ends{VehicleInput::EndBreak()};

  explicit ButtonPanel(const std::vector<VehiclesInputType>& kinds) : buttons(rig.engine, kinds) {}
  // One frame is one fixed step, so buttons or keys are handled and the controller runs once.
  void Frame() { rig.engine.Frame(kStep); }
};

struct Values {
  // The cases below fill these by position, so reordering them would silently change what the
  // cases mean. Exact comparison works because inputs are set or read directly and not smoothed.
  float gas, frontBrake, backBrake, steering, forceAccelerate;
  friend bool operator==(const Values&, const Values&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Values& v) {
    return os << "gas " << v.gas << ", frontBrake " << v.frontBrake << ", backBrake " << v.backBrake << ", steering "
              << v.steering << ", forceAccelerate " << v.forceAccelerate;
  }
};
// Copies the shared input at this moment; later presses do not alter the copy.
Values Now() {
  return {VehicleInput::gas(), VehicleInput::frontBrake(), VehicleInput::backBrake(), VehicleInput::steering(),
          VehicleInput::forceAccelerate()};
}
constexpr Values kAtRest{0, 0, 0, 0, 0};

// Follows each button through the shared input to the controller. Steering changes sign on the
// way: the left button sets steering to -1, the controller takes horizontal = 1, turn becomes 0.2,
// and that is announced as RightSteering.
TEST(PlayerInputTest, EachOnScreenButtonGivesItsInputAndTheControllerAnnouncesItsCommand) {
  struct Case {
    VehiclesInputType button;
    Values held;
    // Empty for buttons that are no brakes and must notify nobody; otherwise the isFront value
    // both notifications carry.
    std::optional<bool> brakeIsFront;  // StartBreak on down, EndBreak on up
    VehiclesInputType announced;       // in the first fixed step after the press
    const char* why;
  } cases[] = {
      {VehiclesInputType::Gas, {1, 0, 0, 0, 0}, {}, VehiclesInputType::Gas, "throttle"},
      {VehiclesInputType::BackGas, {-1, 0, 0, 0, 0}, {}, VehiclesInputType::BackGas, "reverse"},
      {VehiclesInputType::FrontBrake, {0, 1, 0, 0, 0}, true, VehiclesInputType::FrontBrake, "front brake"},
      {VehiclesInputType::BackBrake, {0, 0, 1, 0, 0}, false, VehiclesInputType::BackBrake, "rear brake"},
      {VehiclesInputType::LeftSteering,
       {0, 0, 0, -1, 0},
       {},
       VehiclesInputType::RightSteering,
       "the left button steers the mirrored way"},
      {VehiclesInputType::RightSteering,
       {0, 0, 0, 1, 0},
       {},
       VehiclesInputType::LeftSteering,
       "the right button steers the mirrored way"},
      {VehiclesInputType::ForceAccelerate, {0, 0, 0, 0, 1}, {}, VehiclesInputType::ForceAccelerate, "boost"},
  };
  for (const Case& c : cases) {
    ButtonPanel panel(RidingButtons::All());
    // Off mobile, the keys and axes are read every frame and would overwrite the pressed button's
    // value with their own zeros.
    game::CrossPlatformControl::isMobile() = true;  // the buttons are the only input
    RigWheel& front = panel.rig.Named("FrontLeftWheel");

    panel.buttons.Press(c.button);
    // Checked before a frame has run: the press itself sets the value and sends the brake
    // notification.
    EXPECT_EQ(Now(), c.held) << c.why << ": pressed";
    EXPECT_EQ(panel.starts.Take(), c.brakeIsFront ? Flags{*c.brakeIsFront} : Flags{}) << c.why;
    // Comparing the optional with true holds for the front brake alone; an empty optional and the
    // rear brake's false both expect the motor off.
    EXPECT_EQ(front.joint->useMotor(), c.brakeIsFront == true) << c.why << ": the free front wheels brake by motor";

    panel.Frame();
    // One smoothing step gives 0.2, already above the 0.1 dead zone, so a single frame is enough
    // for throttle and steering to be announced.
    EXPECT_EQ(panel.announced.Take(), Kinds{c.announced}) << c.why;
    const game::VehicleUserController& controller = *panel.rig.controller;
    EXPECT_EQ(controller.horizontal, -c.held.steering) << c.why;
    EXPECT_EQ(controller.vertical, c.held.gas) << c.why;
    EXPECT_NEAR(controller.turn(), -0.2f * c.held.steering, 1e-6f) << c.why;

    panel.buttons.Release(c.button);
    EXPECT_EQ(Now(), kAtRest) << c.why << ": released";
    // `ends` is first emptied here, so this also shows that no EndBreak arrived while the button
    // was held.
    EXPECT_EQ(panel.ends.Take(), c.brakeIsFront ? Flags{*c.brakeIsFront} : Flags{}) << c.why;
    EXPECT_FALSE(front.joint->useMotor()) << c.why;
  }
}

// A brake notification marks a change between two frames. When both keys change in the same frame
// just the front one is announced, although both brake values change.
TEST(PlayerInputTest, KeysAnnounceEachBrakeChangeOnceAndAreReadEveryFrame) {
  // A single button, because each active button reads the keys and announces their changes itself.
  ButtonPanel panel({VehiclesInputType::Gas});
  using E = rt::InputEvent;
  // Script frames count from 1, like `n` in the loop below, so an event at frame 6 shows in the
  // sixth row.
  rt::InputScript script;
  script.AtFrame(1, E::KeyChange(rt::Key::F, true))
      .AtFrame(4, E::KeyChange(rt::Key::F, false))
      .AtFrame(6, E::KeyChange(rt::Key::F, true))
      .AtFrame(6, E::KeyChange(rt::Key::B, true))
      .AtFrame(8, E::KeyChange(rt::Key::B, false))
      .AtFrame(8, E::KeyChange(rt::Key::F, false))
      .AtFrame(10, E::KeyChange(rt::Key::E, true))
      .AtFrame(10, E::AxisValue(rt::Axis::Vertical, 0.5f))
      .AtFrame(10, E::AxisValue(rt::Axis::Horizontal, -1))
      .AtFrame(11, E::KeyChange(rt::Key::E, false))
      .AtFrame(11, E::KeyChange(rt::Key::B, true))
      .AtFrame(12, E::KeyChange(rt::Key::B, false));
  // Handed over before the first frame, so that the event at frame 1 is not missed.
  panel.input.Play(script);

  struct Frame {
    // What arrived during this one frame; an empty list demands silence while a key is merely
    // held.
    Flags starts, ends;
    // The state after the frame. Axes keep their value until a new event, so 0.5 and -1 from frame
    // 10 still stand in frames 11 and 12.
    Values values;
    const char* why;
  } frames[] = {
      {{true}, {}, {0, 1, 0, 0, 0}, "F goes down"},
      {{}, {}, {0, 1, 0, 0, 0}, "F held: announced once"},
      {{}, {}, {0, 1, 0, 0, 0}, "F still held"},
      {{}, {true}, {0, 0, 0, 0, 0}, "F comes up"},
      {{}, {}, {0, 0, 0, 0, 0}, "nothing held"},
      {{true}, {}, {0, 1, 1, 0, 0}, "F and B together: only F is announced, both brake"},
      {{}, {}, {0, 1, 1, 0, 0}, "both held"},
      {{}, {true}, {0, 0, 0, 0, 0}, "both up: only F is announced"},
      {{}, {}, {0, 0, 0, 0, 0}, "nothing"},
      {{}, {}, {0.5f, 0, 0, -1, 1}, "E and the axes"},
      {{false}, {}, {0.5f, 0, 1, -1, 0}, "B alone goes down"},
      {{}, {false}, {0.5f, 0, 0, -1, 0}, "B alone comes up"},
  };
  int n = 0;
  for (const Frame& f : frames) {
    ++n;
    panel.Frame();
    EXPECT_EQ(panel.starts.Take(), f.starts) << "frame " << n << ": " << f.why;
    EXPECT_EQ(panel.ends.Take(), f.ends) << "frame " << n << ": " << f.why;
    EXPECT_EQ(Now(), f.values) << "frame " << n << ": " << f.why;
  }
  // The axis was last set to -1, and the controller negates steering: horizontal = 1.
  EXPECT_EQ(panel.rig.controller->horizontal, 1) << "the keyboard's left is mirrored like the buttons'";
}

TEST(PlayerInputTest, EveryButtonReadsTheKeysSoEachAnnouncesAChangeButNotOnPhones) {
  ButtonPanel panel({VehiclesInputType::Gas, VehiclesInputType::FrontBrake, VehiclesInputType::LeftSteering});
  panel.input.PressKey(rt::Key::F);
  panel.Frame();
  EXPECT_EQ(panel.starts.Take(), (Flags{true, true, true})) << "three active buttons announce the key three times";

  // Switched while F is still down, so its release falls into a frame in which the keys are no
  // longer read. That is why no EndBreak comes and the brake value stays at 1.
  game::CrossPlatformControl::isMobile() = true;
  panel.input.ReleaseKey(rt::Key::F);
  // A full axis makes the next check meaningful: gas would be 1 if the axes were still read.
  panel.input.SetAxis(rt::Axis::Vertical, 1);
  panel.Frame();
  EXPECT_TRUE(panel.ends.Take().empty()) << "on a phone the keys are not read";
  EXPECT_EQ(VehicleInput::gas(), 0) << "nor the axes";
  EXPECT_EQ(VehicleInput::frontBrake(), 1) << "the last value read stays until a button changes it";
  panel.buttons.Press(VehiclesInputType::Gas);
  panel.Frame();
  EXPECT_EQ(VehicleInput::gas(), 1) << "the buttons still work";
}

TEST(PlayerInputTest, RidingControlsSwitchedOffLetGoOfTheHeldKeys) {
  // The rider gets off with W held: the controls go, and the bike he leaves must not ride on.
  ButtonPanel panel({VehiclesInputType::Gas, VehiclesInputType::FrontBrake});
  panel.input.SetAxis(rt::Axis::Vertical, 1);
  panel.input.PressKey(rt::Key::F);
  panel.Frame();
  ASSERT_EQ(Now(), (Values{1, 1, 0, 0, 0})) << "W and F held drive throttle and front brake";

  // RidingButtons gives its canvas this name. The buttons are its children, so switching it off
  // takes all of them out of action at once.
  rt::GameObject* controls = panel.rig.engine.Find("RidingControls");
  ASSERT_NE(controls, nullptr);
  controls->SetActive(false);
  // The keys stay held throughout, so the zeros can come only from the controls letting go.
  panel.Frame();
  EXPECT_EQ(Now(), kAtRest) << "with the controls gone the held keys drive nothing";
  // One more frame, so that the controller has run a step with the input already at rest.
  panel.Frame();
  EXPECT_EQ(panel.rig.controller->vertical, 0) << "the bike left behind gets no throttle";

  controls->SetActive(true);
  // No new key press is needed: the keys' current state is read again, not just their changes.
  panel.Frame();
  EXPECT_EQ(Now(), (Values{1, 1, 0, 0, 0})) << "back on, the keys still held drive again";
}

}  // namespace
