// The vehicle selection in a small garage scene (scenes/Garage.json): three bundled quad bikes
// side by side facing +z (BikeC has no "CameraTarget"), the vehicle camera on BikeA, a
// chooser drop-down with rows A, B, C, an on-screen Gas button, and a hint for each kind of
// device. Frames are fixed at 0.02 s, one physics step each.

#include "camera/CameraControl.h"
#include "camera/CrossPlatformControl.h"
#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "platform/scene/SceneManager.h"
#include "platform/setup/StandardSystems.h"
#include "platform/ui/EventSystem.h"
#include "vehicle/QuadBike.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace {

using rt::Vec3;

// Loads the garage scene for a chosen device and plays it through the on-screen controls and keys,
// then checks which bike is active, which one moves and what the camera watches. The Garage helper
// owns the engine and the log and finds the selection and the camera by object name. A choice made
// in the drop-down goes through the selection, which switches the bikes on or off and hands the
// camera its target. Each test, and each case within one, builds a fresh Garage, so no speed or
// choice carries over.
constexpr float kFrame = 0.02f;  // s
constexpr rt::Vec2 kGasButton{1700, 200};  // screen px
constexpr rt::Vec2 kChooser{960, 1000};
constexpr float kRowHeight = 60;  // the chooser's rows hang below it, each as tall as it

struct Garage {
  rt::Engine engine;
  // Being a member, the log is already capturing when the constructor body loads the scene, so
  // messages from loading are seen too.
  rt::LogCapture log;
  rt::EventSystem& ui = engine.Get<rt::EventSystem>();
  game::CrossPlatformControl* selection = nullptr;
  game::CameraControl* camera = nullptr;

  explicit Garage(bool onPhone) {
    rt::InstallStandardSystems(engine);
    // Has to come before the scene is loaded, so that its objects find the device already decided
    // when they start.
    rt::Application::CurrentSettings().Set(rt::AppServices::kMobilePlatformKey, onPhone ? "true" : "false");
    auto result = engine.Get<rt::SceneManager>().LoadSceneFile(WR_CAMERA_TEST_SCENES "/Garage.json");
    // A constructor cannot use gtest's fatal assertions, since those return from the function, so
    // a failed load throws and ends the test.
    if (!result.Ok()) throw std::runtime_error(result.Error());
    selection = Object("Selection").GetComponent<game::CrossPlatformControl>();
    camera = Object("VehicleCamera").GetComponent<game::CameraControl>();
  }
  // Returns the first object of that name and throws if there is none, so callers can use the
  // reference unchecked. The search includes switched-off objects, because the tests look up bikes
  // and hints after they have been deactivated.
  rt::GameObject& Object(const std::string& name) {
    rt::GameObject* found = nullptr;
    engine.ForEachObject([&](rt::GameObject& o) {
      if (o.name == name) found = &o;
      return !found;
    }, true);
    if (!found) throw std::runtime_error("no object " + name);
    return *found;
  }
  game::QuadBike& Bike(const std::string& name) { return *Object(name).GetComponent<game::QuadBike>(); }
  void Run(float seconds) { engine.RunFrames(static_cast<int>(std::lround(seconds / kFrame)), kFrame); }
  // Opens the chooser and clicks row `row`, as a player would.
  void Choose(int row) {
    // The first tap opens the list and the second hits the middle of the row, counted down from
    // the chooser's own middle: row 0 is at y = 940 and row 2 at y = 820. The choice has taken
    // effect by the time this returns; the tests check it without running a frame in between.
    ui.Tap(kChooser);
    ui.Tap(kChooser - rt::Vec2{0, kRowHeight * (static_cast<float>(row) + 1)});
  }
};

TEST(VehicleSelection, TheDeviceChoosesTheControlsTheCameraModeAndTheKeyReading) {
  struct Case {
    bool onPhone;
    const char* shown;
    const char* hidden;
  };
  for (const Case& c : {Case{false, "KeysHint", "TouchHint"}, Case{true, "TouchHint", "KeysHint"}}) {
    Garage garage(c.onPhone);
    garage.Run(kFrame);
    const std::string device = c.onPhone ? "on a phone" : "on a desktop";
    EXPECT_TRUE(garage.Object(c.shown).ActiveSelf()) << device;
    EXPECT_FALSE(garage.Object(c.hidden).ActiveSelf()) << device;
    EXPECT_EQ(garage.selection->_isMobile, c.onPhone) << device;
    // The member read above belongs to this selection; the static function is how code without a
    // reference to it learns the device.
    EXPECT_EQ(game::CrossPlatformControl::isMobile(), c.onPhone) << device << ": published for the riding input";
    EXPECT_EQ(garage.camera->isFollow, c.onPhone) << device << ": follow on a phone, orbit elsewhere";
    ASSERT_EQ(garage.selection->vehicles.size(), 3u) << device << ": every vehicle of the scene";
    // The order matters because a row number is used as an index into this list: row 1 has to mean
    // BikeB.
    EXPECT_EQ(garage.selection->vehicles[1].Get(), &garage.Bike("BikeB")) << device << ": in the scene's order";
  }
}

TEST(VehicleSelection, TheOnScreenGasButtonDrivesOnEveryDeviceAndTheKeysOnADesktop) {
  struct Case {
    bool onPhone;
    bool byKey;  // W instead of the on-screen button
  };
  // The button is tried on both devices, the W key on a desktop alone.
  for (const Case& c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
    const std::string what = std::string(c.byKey ? "W" : "the Gas button") + (c.onPhone ? " on a phone" : " on a desktop");
    Garage garage(c.onPhone);
    garage.Run(1);  // settled on their wheels
    EXPECT_FALSE(garage.log.Contains("rolls")) << what << ": standing bikes are not reported";
    if (c.byKey) garage.engine.Get<rt::InputSystem>().PressKey(rt::Key::W);
    else garage.ui.PointerDown(kGasButton);
    garage.Run(1);
    // 1 s of full throttle commands about 1.84 m/s; idle keys that overwrote the button left it near 0.
    const float commanded = garage.Bike("BikeA").velocityMPS;
    // Puts the measured speed into the test report, so a drift towards the 1.5 m/s bound can be
    // seen while the test still passes.
    testing::Test::RecordProperty("commandedMPS " + what, std::to_string(commanded));
    EXPECT_GT(commanded, 1.5f) << what << " for 1 s";
    EXPECT_TRUE(garage.log.Contains("BikeA rolls")) << what << ": the chosen bike is reported under way";
  }
}

TEST(VehicleSelection, ChoosingARowMovesTheCameraAndTheInputToThatBikeAndStopsTheOthers) {
  Garage garage(false);
  garage.Run(1);
  // Held down to the end of the test. The taps on the chooser do not let it go, so each newly
  // chosen bike is driven without another press.
  garage.ui.PointerDown(kGasButton);
  garage.Run(1);
  for (const char* name : {"BikeA", "BikeB", "BikeC"}) {
    EXPECT_GT(garage.Bike(name).velocityMPS, 1.5f) << "before any choice every bike of the garage takes the input: " << name;
  }

  garage.Choose(1);
  EXPECT_EQ(garage.camera->target.Get(), garage.Object("BikeB").transform().Find("CameraTarget"))
      << "row B points the camera at BikeB's CameraTarget";
  EXPECT_TRUE(garage.Object("BikeB").ActiveSelf());
  EXPECT_FALSE(garage.Object("BikeA").ActiveSelf()) << "the other bikes are switched off";
  EXPECT_FALSE(garage.Object("BikeC").ActiveSelf());
  // Taken after the choice, when BikeA is already off, so the exact comparison below allows it no
  // coasting at all.
  const Vec3 aStopped = garage.Object("BikeA").transform().Position();
  const Vec3 bFrom = garage.Object("BikeB").transform().Position();

  garage.Run(2);
  const rt::Transform& bikeB = garage.Object("BikeB").transform();
  EXPECT_GT(bikeB.Position().z - bFrom.z, 4) << "2 s more on the Gas button take BikeB on";
  EXPECT_TRUE(garage.log.Contains("BikeB rolls"));
  EXPECT_EQ(garage.Object("BikeA").transform().Position(), aStopped) << "BikeA stays where it was switched off";
  const Vec3 watched = bikeB.Find("CameraTarget")->Position();
  const rt::Transform& eye = garage.Object("VehicleCamera").transform();
  EXPECT_NEAR(rt::Distance(eye.Position(), watched), 10, 0.01f) << "the orbiting camera sits 10 m from BikeB's target";
  // A dot product above 0.9999 means the view is less than about 0.8 degrees off the target.
  EXPECT_GT(rt::Dot(eye.Forward(), rt::Normalized(watched - eye.Position())), 0.9999f) << "and looks at it";

  // BikeC has no CameraTarget: the camera loses its target and stands still; BikeC rides.
  garage.Choose(2);
  EXPECT_EQ(garage.camera->target.Get(), nullptr);
  EXPECT_FALSE(garage.Object("BikeB").ActiveSelf());
  // Read after BikeC is chosen and the target is gone, so that two seconds of riding can be
  // checked to leave the camera exactly here.
  const Vec3 eyeStill = eye.Position();
  const Vec3 cFrom = garage.Object("BikeC").transform().Position();
  garage.Run(2);
  EXPECT_EQ(eye.Position(), eyeStill) << "a camera without a target does not move";
  EXPECT_GT(garage.Object("BikeC").transform().Position().z - cFrom.z, 2) << "the held Gas button drives BikeC now";

  garage.Choose(0);
  EXPECT_TRUE(garage.Object("BikeA").ActiveSelf()) << "back to the first row";
  EXPECT_FALSE(garage.Object("BikeC").ActiveSelf());
  EXPECT_EQ(garage.camera->target.Get(), garage.Object("BikeA").transform().Find("CameraTarget"));
  // Covers the whole test, so choosing BikeC, which has no CameraTarget, must not be reported as
  // an error either.
  EXPECT_FALSE(garage.log.Contains("error"));
}

TEST(VehicleSelection, PressingCTurnsTheCameraBetweenOrbitAndFollow) {
  Garage garage(false);
  garage.Run(kFrame);
  rt::InputSystem& input = garage.engine.Get<rt::InputSystem>();
  // A desktop garage starts in orbit, so the first press has to give follow and the second has to
  // lead back to orbit.
  for (bool follow : {true, false}) {
    input.PressKey(rt::Key::C);
    garage.Run(0.1f);
    // The key is up for some frames before the next round, so that the second press counts as a
    // new one.
    input.ReleaseKey(rt::Key::C);
    garage.Run(0.1f);
    EXPECT_EQ(garage.camera->isFollow, follow) << "held for several frames, each press turns it once";
  }
}

TEST(VehicleSelection, ARowWithoutAVehicleIsRefusedInOneLineAndSwitchesNothing) {
  Garage garage(false);
  garage.Run(kFrame);
  rt::Dropdown& chooser = *garage.Object("Chooser").GetComponent<rt::Dropdown>();
  // The fourth option is row 3, one past the last vehicle index, 2.
  chooser.AddOptions({"D"});
  garage.Choose(3);
  // The drop-down itself accepts the row and keeps showing it; the refusal lies with the
  // selection, which leaves the bikes and the camera alone.
  EXPECT_EQ(chooser.value, 3);
  EXPECT_TRUE(garage.log.Contains("CrossPlatformControl on Selection: the chooser's row 3 names no vehicle (there are 3)"))
      << "one error line";
  // Nothing was chosen before, so all three bikes are still on, as the scene starts them.
  for (const char* name : {"BikeA", "BikeB", "BikeC"}) EXPECT_TRUE(garage.Object(name).ActiveSelf()) << name;
  EXPECT_EQ(garage.camera->target.Get(), garage.Object("BikeA").transform().Find("CameraTarget"));
}

}  // namespace
