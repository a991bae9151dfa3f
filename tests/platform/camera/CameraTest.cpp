// Rays through screen points and the mapping between world, viewport and screen, checked
// against a camera placed and turned in the world; and a ray from the screen that picks an
// object with the physics world.

#include "platform/camera/Camera.h"
#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"

#include <gtest/gtest.h>

#include <cmath>

using rt::Vec2;
using rt::Vec3;

namespace {

// Each test gets its own engine and a camera with a 90 degree vertical field of view and a 200 by
// 100 picture. As tan 45 is 1 and the aspect is 2, a point at depth d sees d up and 2d across to
// the edges, which keeps the expected values simple.
class CameraTest : public testing::Test {
 protected:
  rt::Engine engine;
  rt::Camera* camera = nullptr;
  void SetUp() override {
    rt::GameObject* o = engine.CreateObject("Eye");
    o->tag = "MainCamera";
    camera = o->AddComponent<rt::Camera>();
    camera->fieldOfView = 90;
    camera->pixelWidth = 200;
    camera->pixelHeight = 100;
  }
  // The tolerance is absolute and applies to each component separately; `what` names the failing
  // case.
  static void ExpectNear(Vec3 a, Vec3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
  }
};

TEST_F(CameraTest, ScreenPointsMapToRaysFromTheBottomLeftCorner) {
  EXPECT_EQ(rt::Camera::Main(), camera);
  EXPECT_FLOAT_EQ(camera->Aspect(), 2) << "from the picture size";
  struct Case {
    Vec2 pixel;
    Vec3 direction;  // unnormalised, camera at the origin looking along +z
    const char* what;
  };
  // 90 degrees vertical: the top edge is at 45 degrees, the right edge 2 * tan 45 across.
  const Case cases[] = {
      {{100, 50}, {0, 0, 1}, "the centre looks straight ahead"},
      {{100, 100}, {0, 1, 1}, "the top edge looks 45 degrees up"},
      {{0, 0}, {-2, -1, 1}, "the bottom-left corner"},
      {{200, 50}, {2, 0, 1}, "the right edge, wider by the aspect"},
  };
  for (const Case& c : cases) {
    const rt::Ray ray = camera->ScreenPointToRay(c.pixel);
    // The table holds easy-to-read directions, so they are normalised before comparison: (0, 1, 1)
    // becomes about (0, 0.707, 0.707).
    ExpectNear(ray.direction, rt::Normalized(c.direction), c.what);
    // With the camera at the origin, the dot product with +z is the depth of the ray's start. It
    // must be the same for corner rays as for the centre, so rays start on a flat plane, not at a
    // fixed distance from the eye.
    EXPECT_NEAR(rt::Dot(ray.origin, Vec3{0, 0, 1}), camera->nearClipPlane, 1e-5f)
        << c.what << ": starts on the near plane";
  }

  // Turned to face +x and moved, the rays turn and move with it.
  camera->transform().SetPosition({5, 1, 0});
  camera->transform().SetRotation(rt::Euler(0, 90, 0));
  const rt::Ray ray = camera->ScreenPointToRay({100, 100});
  ExpectNear(ray.direction, rt::Normalized(Vec3{1, 1, 0}), "turned to +x, the top edge looks up and along +x");
  // This relies on the default near plane being at 0.3: the top-edge ray climbs as much as it
  // advances, so it starts 0.3 along +x and 0.3 up from (5, 1, 0).
  ExpectNear(ray.GetPoint(0), Vec3{5 + 0.3f, 1 + 0.3f, 0}, "from the near plane of the moved camera");
}

TEST_F(CameraTest, ViewportAndScreenPointsRoundTripThroughTheWorld) {
  camera->transform().SetPosition({1, 2, 3});
  // Turning about all three axes exposes a wrong rotation order or a missing inverse that a level
  // camera would hide.
  camera->transform().SetRotation(rt::Euler(20, -35, 5));
  // x and y are fractions of the picture and z is the depth in front of the camera.
  for (const Vec3 v : {Vec3{0.5f, 0.5f, 10}, Vec3{0.1f, 0.9f, 3}, Vec3{1, 0, 50}}) {
    const Vec3 world = camera->ViewportToWorldPoint(v);
    ExpectNear(camera->WorldToViewportPoint(world), v, "viewport -> world -> viewport");
    const Vec3 screen = camera->WorldToScreenPoint(world);
    // Fractions scale by the picture size: 0.1 of 200 is pixel 20 and 0.9 of 100 is pixel 90. The
    // looser tolerance suits these larger numbers.
    EXPECT_NEAR(screen.x, v.x * 200, 1e-2f);
    EXPECT_NEAR(screen.y, v.y * 100, 1e-2f);
    ExpectNear(camera->ScreenToWorldPoint(screen), world, "screen -> world");
  }
  EXPECT_LT(camera->WorldToViewportPoint(camera->transform().Position() - camera->transform().Forward()).z, 0)
      << "a point behind the camera has a negative depth";
  // The matrices act on column vectors, so the right-hand one applies first: world to camera, then
  // camera to clip space.
  const rt::Mat4 clip = camera->ProjectionMatrix() * camera->WorldToCameraMatrix();
  const rt::Vec4 far = clip * rt::Vec4(camera->ViewportToWorldPoint({0.5f, 0.5f, camera->farClipPlane}), 1);
  // Clip coordinates become depth only after division by w.
  EXPECT_NEAR(far.z / far.w, 1, 1e-3f) << "the far plane is at depth 1";
}

TEST_F(CameraTest, ARayThroughAPixelPicksTheObjectDrawnThere) {
  camera->transform().SetPosition({0, 0, -10});
  rt::GameObject* target = engine.CreateObject("Target");
  target->transform().SetPosition({3, 1.5f, 0});
  target->AddComponent<rt::BoxCollider>();
  // At depth 10 the view is 40 wide and 20 high, so a target at (3, 1.5) lands near pixel (115,
  // 57.5).
  const Vec3 screen = camera->WorldToScreenPoint(target->transform().Position());
  rt::RaycastHit hit;
  // No frame has run since the collider was added and placed, so the query must already see it at
  // its new position.
  ASSERT_TRUE(rt::Physics::Raycast(camera->ScreenPointToRay({screen.x, screen.y}), hit));
  EXPECT_EQ(hit.collider->gameObject().name, "Target");
  // Pixel (10, 90) looks along (-1.8, 0.8, 1), which at the target's depth is around (-18, 8), far
  // from the box.
  EXPECT_FALSE(rt::Physics::Raycast(camera->ScreenPointToRay({10, 90}), hit)) << "the top-left corner sees nothing";
}

}  // namespace
