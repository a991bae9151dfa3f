// The free-look camera rig: it closes on its target, turns with the pointer's movement, and
// keeps its pivot's tilt within limits, carrying the camera under it round the target.

#include "platform/camera/Camera.h"
#include "platform/camera/FreeLookRig.h"
#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kFrame = 0.2f;

// A rig at the origin with its pivot and a camera 6 m behind the pivot, and a target.
struct RigScene {
  rt::Engine engine;
  rt::GameObject* target = engine.CreateObject("Target");
  rt::GameObject* rigObject = engine.CreateObject("Rig");
  rt::FreeLookRig* rig = rigObject->AddComponent<rt::FreeLookRig>();
  rt::GameObject* pivot = engine.CreateObject("Pivot", &rigObject->transform());
  rt::GameObject* eye = engine.CreateObject("Eye", &pivot->transform());
  RigScene() {
    eye->AddComponent<rt::Camera>();
    eye->transform().SetLocalPosition({0, 0, -6});
    rig->target = &target->transform();
  }
  rt::InputSystem& Input() { return engine.Get<rt::InputSystem>(); }
};

void ExpectNear(rt::Vec3 got, rt::Vec3 want, float tolerance, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, tolerance) << what;
  EXPECT_NEAR(got.y, want.y, tolerance) << what;
  EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

TEST(FreeLookRigTest, RigClosesOnItsTargetAtItsSharpness) {
  struct Case {
    float sharpness;  // 1/s
    float x;          // where the rig is after 1 s (m)
  };
  for (const Case& c : {Case{5, 10 * (1 - std::exp(-5.0f))}, Case{0, 0}}) {
    RigScene s;
    s.rig->followSharpness = c.sharpness;
    s.target->transform().SetPosition({10, 0, 0});
    s.engine.RunFrames(5, kFrame);
    ExpectNear(s.rigObject->transform().Position(), {c.x, 0, 0}, 1e-3f,
               "after 1 s with sharpness " + std::to_string(c.sharpness));
  }
}

TEST(FreeLookRigTest, PointerMovementTurnsTheRigAndTiltsThePivotWithinItsLimits) {
  struct Case {
    const char* what;
    float startYaw;        // the rig's yaw when it starts (degrees)
    rt::Vec2 movePx;       // pointer movement in the second frame (px, +y up)
    float yaw, tilt;       // degrees afterwards
    rt::Vec3 eye;          // where the camera then is (m)
  };
  const float s30 = 3.0f, c30 = 6 * std::cos(30 * rt::kDeg2Rad);
  for (const Case& c : {
           Case{"still", 0, {0, 0}, 0, 0, {0, 0, -6}},
           Case{"right", 0, {60, 0}, 90, 0, {-6, 0, 0}},
           Case{"left from a start turned right", 45, {-60, 0}, 315, 0, {6 * std::sin(45 * rt::kDeg2Rad), 0, -6 * std::cos(45 * rt::kDeg2Rad)}},
           Case{"down: looks down from above", 0, {0, -20}, 0, 30, {0, s30, -c30}},
           Case{"far down: held at the upper limit", 0, {0, -500}, 0, 75, {0, 6 * std::sin(75 * rt::kDeg2Rad), -6 * std::cos(75 * rt::kDeg2Rad)}},
           Case{"far up: held at the lower limit", 0, {0, 500}, 0, -45, {0, -6 * std::sin(45 * rt::kDeg2Rad), -6 * std::cos(45 * rt::kDeg2Rad)}},
       }) {
    SCOPED_TRACE(c.what);
    RigScene s;
    s.rigObject->transform().SetEulerAngles({0, c.startYaw, 0});
    s.engine.RunFrames(1, kFrame);
    s.Input().MovePointer(c.movePx);
    s.engine.RunFrames(1, kFrame);
    s.engine.RunFrames(1, kFrame);  // the pointer rests: nothing more turns
    EXPECT_NEAR(s.rig->YawDeg(), c.yaw, 1e-3f);
    EXPECT_NEAR(s.rig->TiltDeg(), c.tilt, 1e-3f);
    ExpectNear(s.eye->transform().Position(), c.eye, 1e-3f, "the camera circles the target with the rig");
  }
}

}  // namespace
