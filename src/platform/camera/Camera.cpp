/*
 * Maps points between world, viewport and pixel coordinates, and builds view rays and matrices
 * from the Transform and the camera's fields. Viewport conversions turn 0..1 into -1..1 and scale
 * by HalfView, which gives both projection modes one pair of extents. The pixel functions add only
 * a scaling by the picture size around the viewport ones, so a change to HalfView reaches rays,
 * points and the projection matrix alike.
 */
#include "platform/camera/Camera.h"

#include "platform/core/Engine.h"

#include <cmath>

namespace rt {

RT_REGISTER(Camera) {
  RT_FIELD(fieldOfView);
  RT_FIELD(aspect);
  RT_FIELD(nearClipPlane);
  RT_FIELD(farClipPlane);
  RT_FIELD(pixelWidth);
  RT_FIELD(pixelHeight);
  RT_FIELD(orthographic);
  RT_FIELD(orthographicSize);
  RT_FIELD(backgroundColor);
}

Camera* Camera::Main() {
  Engine* engine = Engine::TryCurrent();
  if (!engine) return nullptr;
  Camera* found = nullptr;
  engine->ForEachObject([&](GameObject& o) {
    // A tagged object without a Camera leaves the result null, so the callback keeps returning
    // true and that object does not settle the search.
    if (o.CompareTag("MainCamera")) found = o.GetComponent<Camera>();
    return found == nullptr;
  });
  return found;
}

float Camera::Aspect() const {
  if (aspect > 0) return aspect;
  // 1280 x 720 gives about 1.78; a zero height falls back to a square picture instead of dividing
  // by zero.
  return pixelHeight > 0 ? static_cast<float>(pixelWidth) / static_cast<float>(pixelHeight) : 1.0f;
}

namespace {
// Half extents of the view at one metre in front of the camera (perspective), or of the
// whole view (orthographic).
Vec2 HalfView(const Camera& c) {
  if (c.orthographic) return Vec2{c.orthographicSize * c.Aspect(), c.orthographicSize};
  // A 60 degree field gives tan(30°), about 0.577, so ten metres ahead the picture reaches 5.77 m
  // above its centre.
  const float halfHeight = std::tan(0.5f * c.fieldOfView * kDeg2Rad);
  return Vec2{halfHeight * c.Aspect(), halfHeight};
}
}  // namespace

Ray Camera::ViewportPointToRay(Vec2 viewport) const {
  const Transform& t = transform();
  const Vec2 half = HalfView(*this);
  const float x = 2.0f * viewport.x - 1.0f;
  const float y = 2.0f * viewport.y - 1.0f;
  Ray ray;
  if (orthographic) {
    // Orthographic rays are parallel: the viewport point moves the origin across the near plane
    // and the direction stays the same.
    ray.origin = t.Position() + t.Rotation() * Vec3{x * half.x, y * half.y, nearClipPlane};
    ray.direction = t.Forward();
  } else {
    const Vec3 local{x * half.x, y * half.y, 1.0f};
    ray.direction = Normalized(t.Rotation() * local);
    // Uses the unnormalised vector, whose z is 1, so the origin lies on the flat near plane; the
    // unit direction would put off-centre origins short of it.
    ray.origin = t.Position() + t.Rotation() * (local * nearClipPlane);
  }
  return ray;
}

Ray Camera::ScreenPointToRay(Vec2 pixel) const {
  Vec3 v = ScreenToViewportPoint(Vec3{pixel, 0});
  return ViewportPointToRay(Vec2{v.x, v.y});
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  const Transform& t = transform();
  // Only position and rotation are undone, so the object's scale does not affect the picture.
  const Vec3 local = Inverse(t.Rotation()) * (world - t.Position());
  const Vec2 half = HalfView(*this);
  if (orthographic) {
    return Vec3{0.5f * (local.x / half.x + 1.0f), 0.5f * (local.y / half.y + 1.0f), local.z};
  }
  // A point in the camera plane has no picture position; report the centre.
  if (std::fabs(local.z) < kEpsilon) return Vec3{0.5f, 0.5f, local.z};
  // Dividing by depth makes distant things small: with a half height of 0.577, a point 5.77 m up
  // and 10 m ahead lands at y = 1, the top edge. Behind the camera the negative z also mirrors x
  // and y, so check z before using them.
  return Vec3{0.5f * (local.x / (local.z * half.x) + 1.0f), 0.5f * (local.y / (local.z * half.y) + 1.0f), local.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const {
  const Transform& t = transform();
  const Vec2 half = HalfView(*this);
  const float x = 2.0f * viewport.x - 1.0f;
  const float y = 2.0f * viewport.y - 1.0f;
  // Reverses WorldToViewportPoint. In perspective the offset grows with z, so at z = 0 every
  // viewport point collapses onto the camera's position.
  const Vec3 local = orthographic ? Vec3{x * half.x, y * half.y, viewport.z}
                                  : Vec3{x * half.x * viewport.z, y * half.y * viewport.z, viewport.z};
  return t.Position() + t.Rotation() * local;
}

Vec3 Camera::ViewportToScreenPoint(Vec3 viewport) const {
  return Vec3{viewport.x * static_cast<float>(pixelWidth), viewport.y * static_cast<float>(pixelHeight), viewport.z};
}

Vec3 Camera::ScreenToViewportPoint(Vec3 screen) const {
  const float w = pixelWidth > 0 ? static_cast<float>(pixelWidth) : 1.0f;
  const float h = pixelHeight > 0 ? static_cast<float>(pixelHeight) : 1.0f;
  return Vec3{screen.x / w, screen.y / h, screen.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}
Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Mat4 Camera::WorldToCameraMatrix() const {
  const Transform& t = transform();
  return glm::inverse(TRS(t.Position(), t.Rotation(), vec::kOne));
}

Mat4 Camera::ProjectionMatrix() const {
  // Camera space looks along +z, so clip w is +z and depth grows with distance.
  const Vec2 half = HalfView(*this);
  const float n = nearClipPlane, f = farClipPlane;
  // glm indexes by column, then row, so m[3][2] is the translation term of z.
  Mat4 m(0.0f);
  if (orthographic) {
    m[0][0] = 1.0f / half.x;
    m[1][1] = 1.0f / half.y;
    // With the offset below, z = n maps to -1 and z = f to 1.
    m[2][2] = 2.0f / (f - n);
    m[3][2] = -(f + n) / (f - n);
    m[3][3] = 1.0f;
  } else {
    m[0][0] = 1.0f / half.x;
    m[1][1] = 1.0f / half.y;
    // At z = n the clip z is -n with w = n, giving depth -1; at z = f both are f, giving 1.
    m[2][2] = (f + n) / (f - n);
    m[2][3] = 1.0f;
    m[3][2] = -2.0f * f * n / (f - n);
  }
  return m;
}

}  // namespace rt
