#pragma once
// A perspective (or orthographic) view from its object's Transform: looks along the
// object's +z with +y up and +x to the right of the picture.
//
// The camera owns no render state; it only maps between the world, the viewport (0..1 from
// the bottom-left corner of the picture) and screen pixels (origin bottom-left, x right,
// y up). Placement is read from the Transform at every call, so results are always current.
// The picture size is a setting of the camera (the window front end writes it when the
// window is resized); the aspect ratio follows it unless set explicitly.

#include "platform/camera/Ray.h"
#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace rt {

class Camera : public Behaviour {
  RT_COMPONENT(Camera, Behaviour)
 public:
  float fieldOfView = 60;      // vertical field of view (degrees), perspective only
  float aspect = 0;            // width / height; 0 means pixelWidth / pixelHeight
  float nearClipPlane = 0.3f;  // distance of the near plane (m)
  float farClipPlane = 1000;   // distance of the far plane (m)
  int pixelWidth = 1280;       // picture width (pixels)
  int pixelHeight = 720;       // picture height (pixels)
  bool orthographic = false;
  float orthographicSize = 5;  // half the picture height in world units (m), orthographic only
  // What the picture shows where nothing is drawn: a clear sky blue unless a scene says.
  static constexpr Color kDefaultBackground{0.53f, 0.72f, 0.9f, 1};
  Color backgroundColor = kDefaultBackground;

  // The camera tagged "MainCamera" in the running scenes, else null.
  static Camera* Main();

  float Aspect() const;

  // A ray from the near plane through a pixel (origin bottom-left) or a viewport point
  // (0..1 from the bottom-left corner).
  Ray ScreenPointToRay(Vec2 pixel) const;
  Ray ViewportPointToRay(Vec2 viewport) const;

  // Viewport point: x, y in 0..1 from the bottom-left corner, z the distance in front of the
  // camera along its forward axis (m). Points behind the camera get a negative z.
  Vec3 WorldToViewportPoint(Vec3 world) const;
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;
  // Screen point: x, y in pixels from the bottom-left corner, z as for the viewport.
  Vec3 WorldToScreenPoint(Vec3 world) const;
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  Vec3 ViewportToScreenPoint(Vec3 viewport) const;
  Vec3 ScreenToViewportPoint(Vec3 screen) const;

  // World to camera space (camera looks along +z) and camera space to clip space
  // (OpenGL style, depth -1..1 from near to far).
  Mat4 WorldToCameraMatrix() const;
  Mat4 ProjectionMatrix() const;
};

}  // namespace rt
