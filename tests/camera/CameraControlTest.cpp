// The vehicle camera watching a bare target that a test moves and turns by hand: orbiting by
// pointer drags, zooming with the wheel, freezing on Space, and trailing in follow mode.
// Frames are 1/60 s; the screen is the event system's 1920 x 1080.

#include "camera/CameraControl.h"
#include "camera/CameraInput.h"
#include "platform/app/Application.h"
#include "platform/camera/Camera.h"
#include "platform/input/InputSystem.h"
#include "platform/setup/StandardSystems.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>

namespace {

using rt::Vec3;

// Builds a small engine per test, feeds it pointer, key and wheel input between frames, and reads
// the result back from the camera's fields and transform. CameraScene sets up the target and the
// camera and picks the device, and the device decides whether the camera starts orbiting or
// following. Input shows its effect only once a frame has run, so each check comes after a Frame,
// Run or Drag. Expected places are worked out from the target's position, the yaw and pitch, and
// the distance, all in metres and degrees.
constexpr float kFrame = 1.0f / 60;  // s
constexpr rt::Vec2 kMiddle{960, 540};  // screen px

// The bound is inclusive, so a tolerance of 0 demands an exact match, which the test without a
// target relies on. A failure prints both points, which a plain comparison of distances would not.
testing::AssertionResult Near(Vec3 actual, Vec3 expected, float tolerance) {
  if (rt::Distance(actual, expected) <= tolerance) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not within "
                                     << tolerance << " of (" << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// A camera watching a target that stands at (3, 1, 20) facing +z.
class CameraScene : public testing::Test {
 protected:
  // Members initialise in declaration order, and input, watched and eye are all taken from the
  // engine, so it has to stay first.
  rt::Engine engine;
  rt::InputSystem& input = engine.Get<rt::InputSystem>();
  rt::GameObject* watched = engine.CreateObject("CameraTarget");
  rt::GameObject* eye = engine.CreateObject("VehicleCamera");
  game::CameraControl* camera = nullptr;

  explicit CameraScene(bool onPhone = false) {
    rt::InstallStandardSystems(engine);
    // Set before the CameraControl is added, so the component finds the device already decided
    // when it picks its starting mode.
    rt::Application::CurrentSettings().Set(rt::AppServices::kMobilePlatformKey, onPhone ? "true" : "false");
    watched->transform().SetPosition({3, 1, 20});
    eye->AddComponent<rt::Camera>();
    camera = eye->AddComponent<game::CameraControl>();
    camera->target = &watched->transform();
    // An orbiting camera stands still while the pointer is off the screen, so each test starts
    // with the pointer over the picture.
    input.SetPointer(kMiddle);
  }
  // Rounds to the nearest whole frame: 8 s is 480 frames. Truncating could lose a frame when the
  // float quotient lands just under the whole number.
  void Run(float seconds) { engine.RunFrames(static_cast<int>(std::lround(seconds / kFrame)), kFrame); }
  Vec3 Position() const { return eye->transform().Position(); }
  Vec3 Forward() const { return eye->transform().Forward(); }
  // The pointer moved to its start, a press, one frame in which the held pointer moves by `pixels` across the middle of the
  // screen, and the release.
  void Drag(rt::Vec2 pixels) {
    // The path is centred on the middle of the screen so that long drags stay on it: 1500 px to
    // the left runs from x = 1710 to x = 210.
    input.SetPointer(kMiddle - pixels * 0.5f);
    // The jump to the start gets a frame of its own with the button up, so the press begins with a
    // resting pointer and the pixels counted are those of the held move alone.
    engine.Frame(kFrame);
    input.PointerButton(0, true);
    engine.Frame(kFrame);
    input.SetPointer(kMiddle + pixels * 0.5f);
    engine.Frame(kFrame);
    input.PointerButton(0, false);
    input.SetPointer(kMiddle);
    engine.Frame(kFrame);
  }
};

class Orbit : public CameraScene {};

TEST_F(Orbit, StartsBehindTheTargetAlongWorldMinusZWhateverItsHeading) {
  engine.Frame(kFrame);
  ASSERT_FALSE(camera->isFollow) << "off a phone the camera starts orbiting";
  EXPECT_EQ(game::CameraInput::Current().CameraInUse(), eye->GetComponent<rt::Camera>())
      << "the camera registers itself as the one in use";
  EXPECT_TRUE(Near(Position(), {3, 1, 10}, 1e-4f)) << "10 m behind the target at yaw 0 and pitch 0";
  EXPECT_TRUE(Near(Forward(), {0, 0, 1}, 1e-5f)) << "looking along +z";

  watched->transform().SetRotation(rt::Euler(0, 90, 0));
  watched->transform().SetPosition({-5, 2, 0});
  engine.Frame(kFrame);
  EXPECT_TRUE(Near(Position(), {-5, 2, -10}, 1e-4f)) << "a turned and moved target: still behind it along world -z";
  EXPECT_TRUE(Near(Forward(), {0, 0, 1}, 1e-5f));
}

TEST_F(Orbit, PointerDragsTurnYawAndPitchByMaxSpeedDegreesPerPixel) {
  struct Case {
    const char* what;
    rt::Vec2 drag;  // px, + right and up
    float yaw, pitch;  // degrees afterwards
  };
  // The scale is 0.3 degrees per pixel, so 100 px give 30 degrees. Pitch is clamped: 200 px up
  // would be -60 and stops at 0, and 400 px down would be 120 and stops at 80. Yaw has no limit,
  // so -1500 px stay -450.
  const Case cases[] = {
      {"right 100 px: yaw 30, the view turns clockwise seen from above", {100, 0}, 30, 0},
      {"down 100 px: pitch 30, the camera rises and looks down", {0, -100}, 0, 30},
      {"up from pitch 0: held at yMin", {0, 200}, 0, 0},
      {"down 400 px: held at yMax", {0, -400}, 0, 80},
      {"left 1500 px: yaw -450, never wrapped", {-1500, 0}, -450, 0},
  };
  for (const Case& c : cases) {
    // Yaw and pitch build up from drag to drag, so each case starts again from zero.
    camera->x = camera->y = 0;
    Drag(c.drag);
    EXPECT_NEAR(camera->x, c.yaw, 1e-3f) << c.what;
    EXPECT_NEAR(camera->y, c.pitch, 1e-3f) << c.what;
    // The camera sits 10 m back along its own view direction. At yaw 30 the offset is (-5, 0,
    // -8.66), which puts it at about (-2, 1, 11.34).
    const rt::Quat r = rt::Euler(c.pitch, c.yaw, 0);
    EXPECT_TRUE(Near(Position(), Vec3{3, 1, 20} + r * Vec3{0, 0, -10}, 1e-3f)) << c.what;
    EXPECT_TRUE(Near(Forward(), r * Vec3{0, 0, 1}, 1e-4f)) << c.what;
  }
  camera->x = camera->y = 0;
  // The loop builds its expectations with the engine's own Euler function. These sign checks
  // against the world axes pin the directions without it.
  Drag({100, -100});
  EXPECT_GT(Forward().x, 0) << "yaw to the right";
  EXPECT_LT(Forward().y, 0) << "pitched down";
  EXPECT_GT(Position().y, 1) << "above the target";
}

TEST_F(Orbit, OnlyADragOverThePictureTurnsTheView) {
  // An on-screen button in the lower-left corner.
  rt::GameObject* canvas = engine.CreateObject("Canvas");
  canvas->AddComponent<rt::Canvas>();
  rt::GameObject* button = engine.CreateObject("Gas", &canvas->transform());
  button->AddComponent<rt::RectTransform>()->Place({100, 100}, {200, 200}, {0, 0});
  button->AddComponent<rt::Image>();
  engine.Frame(kFrame);

  input.SetPointer(kMiddle + rt::Vec2{300, 200});
  engine.Frame(kFrame);
  EXPECT_EQ(camera->x, 0) << "a mouse moved with no button down only points";
  EXPECT_EQ(camera->y, 0);

  input.SetPointer({100, 100});
  input.PointerButton(0, true);
  engine.Frame(kFrame);
  // The slide is 300 px, which would show as 90 degrees of yaw if it counted as a drag.
  input.SetPointer({400, 100});
  engine.Frame(kFrame);
  input.PointerButton(0, false);
  engine.Frame(kFrame);
  EXPECT_EQ(camera->x, 0) << "a press on a button and a slide off it belong to the button";

  // The pointer was left at x = 400, so it jumps 960 px sideways in the very frame of the press;
  // taken as a drag, that would be 288 degrees.
  input.SetPointer(kMiddle + rt::Vec2{400, 0});
  input.PointerButton(0, true);
  engine.Frame(kFrame);
  input.PointerButton(0, false);
  engine.Frame(kFrame);
  EXPECT_EQ(camera->x, 0) << "the pointer's jump to where it is pressed, in the frame of the press, is no drag";

  // The pointer off the screen: the camera stays where the target was.
  const Vec3 before = Position();
  input.SetPointer({2500, 540});
  watched->transform().SetPosition({40, 1, 20});
  engine.Frame(kFrame);
  EXPECT_TRUE(Near(Position(), before, 1e-5f)) << "with the pointer off the picture the camera does not follow";
  input.SetPointer(kMiddle);
  engine.Frame(kFrame);
  EXPECT_TRUE(Near(Position(), {40, 1, 10}, 1e-4f)) << "back over the picture it catches up at once";
}

TEST_F(Orbit, TheWheelZoomsBetweenTheLimits) {
  struct Case {
    float from, axis, to;  // distance (m), "Mouse ScrollWheel" for one 1/60 s frame, distance after
  };
  // An axis of 0.1 moves the camera 0.5 m in one frame, positive being closer. From 1.6 m that
  // would reach 1.1 and is held at 1.5; from 14.8 m the other way it would reach 15.3 and is held
  // at 15.
  for (const Case& c : {Case{10, 0.1f, 9.5f}, Case{10, -0.1f, 10.5f}, Case{1.6f, 0.1f, 1.5f}, Case{1.55f, 0.1f, 1.5f},
                        Case{14.8f, -0.1f, 15}, Case{15, -1, 15}, Case{5, 0, 5}}) {
    camera->distance = c.from;
    input.SetAxis(rt::Axis::MouseScrollWheel, c.axis);
    engine.Frame(kFrame);
    EXPECT_NEAR(camera->distance, c.to, 1e-4f) << "from " << c.from << " m with the axis at " << c.axis;
  }
  // The last case leaves the axis set to 0; clearing it lets the wheel notch below be what the
  // camera reads.
  input.ClearAxis(rt::Axis::MouseScrollWheel);

  camera->distance = 10;
  input.Scroll(1);
  engine.Frame(kFrame);
  EXPECT_NEAR(camera->distance, 9.5f, 1e-4f) << "one wheel notch away from the user is 0.5 m closer in a 1/60 s frame";
  engine.Frame(kFrame);
  EXPECT_TRUE(Near(Position(), {3, 1, 10.5f}, 1e-4f)) << "and the next frame places the camera at the new distance";
}

TEST_F(Orbit, HoldingSpaceFreezesTheCameraZoomIncluded) {
  engine.Frame(kFrame);
  const Vec3 before = Position();
  input.PressKey(rt::Key::Space);
  input.Scroll(3);
  watched->transform().SetPosition({0, 0, 0});
  // All four frames of the drag run with Space held. Unfrozen, it would add 60 degrees of yaw and
  // 30 of pitch.
  Drag({200, -100});
  EXPECT_FALSE(camera->control);
  EXPECT_EQ(camera->x, 0);
  EXPECT_EQ(camera->y, 0);
  EXPECT_EQ(camera->distance, 10);
  EXPECT_TRUE(Near(Position(), before, 1e-5f)) << "neither following, nor turning, nor zooming";

  input.ReleaseKey(rt::Key::Space);
  engine.Frame(kFrame);
  EXPECT_TRUE(camera->control);
  // The plain starting pose around the new target also shows that the drag and the wheel notches
  // made during the freeze were dropped, not saved up.
  EXPECT_TRUE(Near(Position(), {0, 0, -10}, 1e-4f)) << "let go, it orbits the target again";
}

TEST_F(Orbit, WithNoTargetTheCameraNeitherMovesNorZooms) {
  engine.Frame(kFrame);
  const Vec3 before = Position();
  camera->target = nullptr;
  input.SetAxis(rt::Axis::MouseScrollWheel, 0.5f);
  Drag({300, 300});
  EXPECT_TRUE(Near(Position(), before, 0)) << "orbit mode";
  EXPECT_EQ(camera->distance, 10);
  EXPECT_EQ(camera->x, 0);

  camera->isFollow = true;
  Run(1);
  EXPECT_TRUE(Near(Position(), before, 0)) << "follow mode";
  EXPECT_EQ(camera->zDisplacement, Vec3(0, 0, 0));
}

class Follow : public CameraScene {
 protected:
  // The phone flag is the one difference from the orbit tests; the scene and the target are the
  // same.
  Follow() : CameraScene(true) {}
};

TEST_F(Follow, GlidesInFromTheOriginToBehindAndAboveTheTarget) {
  engine.Frame(kFrame);
  ASSERT_TRUE(camera->isFollow) << "on a phone the camera starts following";
  EXPECT_LT(rt::Magnitude(Position()), 3) << "the smoothing starts at zero: the first frame is still near the origin";

  Run(8);
  // The target faces +z from (3, 1, 20), so 5 m behind is z = 15 and 2 m above is y = 3. That
  // leaves the view direction (0, -2, 5).
  EXPECT_TRUE(Near(Position(), {3, 3, 15}, 0.01f)) << "5 m behind and 2 m above after 8 s";
  EXPECT_TRUE(Near(Forward(), rt::Normalized(Vec3{0, -2, 5}), 0.01f)) << "looking at the target";
}

TEST_F(Follow, ATargetThatTurnsRoundIsSwungRoundAtTheRotationRateWhileTheHeightHolds) {
  Run(8);
  watched->transform().SetRotation(rt::Euler(0, 180, 0));
  // Both start beyond the expected height of 3 m, on the wrong side, so the first frame replaces
  // them.
  float lowest = 10, highest = -10;
  input.SetAxis(rt::Axis::MouseScrollWheel, 1);
  // The heading offset closes 2/60 of its gap a frame, so it crosses over after about 0.34 s.
  for (int frame = 0; frame < 15; ++frame) {
    engine.Frame(kFrame);
    lowest = std::min(lowest, Position().y);
    highest = std::max(highest, Position().y);
  }
  // After 15 frames about 0.60 of the 10 m swing is left, so the camera is near z = 19. After 45
  // frames about 0.22 is left, which puts it near 22.8, past the target at 20.
  EXPECT_LT(Position().z, 20) << "a quarter second after the turn the camera is still on the old side";
  for (int frame = 0; frame < 30; ++frame) {
    engine.Frame(kFrame);
    lowest = std::min(lowest, Position().y);
    highest = std::max(highest, Position().y);
  }
  EXPECT_GT(Position().z, 20) << "three quarters of a second after it, the camera has swung across";
  Run(7.5f);
  EXPECT_TRUE(Near(Position(), {3, 3, 25}, 0.05f)) << "8 s after the turn it trails the new heading";
  EXPECT_TRUE(Near(Forward(), rt::Normalized(Vec3{0, -2, -5}), 0.02f)) << "and looks back at the target";
  EXPECT_NEAR(lowest, 3, 0.01f) << "the height does not move while the heading swings";
  EXPECT_NEAR(highest, 3, 0.01f);
  EXPECT_EQ(camera->distance, 10) << "the wheel does nothing in follow mode";
}

TEST_F(Follow, ARisingTargetIsFollowedUpAtTheHeightRate) {
  Run(8);
  watched->transform().SetPosition({3, 11, 20});
  Run(1);
  // The target position is caught up at 5/s, the height at 1/s: after 1 s the height has
  // covered well under its gap, while the horizontal place has not moved.
  EXPECT_GT(Position().y, 3.5f);
  // At 1/s alone the height would cover 63% of the 10 m in a second and stand at about 9.3. It
  // stays under 9 because the target position it chases is still catching up itself.
  EXPECT_LT(Position().y, 9) << "after 1 s the camera has risen part of the 10 m";
  EXPECT_NEAR(Position().z, 15, 0.01f);
  Run(10);
  EXPECT_NEAR(Position().y, 13, 0.01f) << "and settles 2 m above the raised target";
}

}  // namespace
