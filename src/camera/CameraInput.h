#pragma once
// CameraInput is what the vehicle camera asks of the input layer, one per engine (made on
// first use): whether the game runs on a phone, which camera is in use, how fast the pointer
// moves and whether it lies on that camera's picture.
//
// Pointer movement counts only while the pointer drags the view: a finger on the screen, a
// mouse with its primary button held down after a press that did not land on a widget (from
// the frame after the press on), or a locked cursor. So reaching for an on-screen button with the mouse, or holding one, leaves
// the view alone. The pointer is the first finger when there is one, else the mouse (screen
// pixels, origin bottom-left). Main thread only; an engine must be running.

#include "platform/camera/Camera.h"
#include "platform/core/Engine.h"

namespace game {

class CameraInput : public rt::System {
 public:
  // After the input system and the pointer bridge, so a press is judged where it landed.
  int Order() const override { return -800; }
  void BeginFrame(float unscaledDeltaTime) override;

  static CameraInput& Current() { return rt::Engine::Current().Get<CameraInput>(); }

  // The device is a phone or tablet (the application's setting).
  static bool IsMobile();

  void SetCamera(rt::Camera* camera) { camera_ = camera; }
  rt::Camera* CameraInUse() const { return camera_.Get(); }

  // The pointer's movement this frame over the frame's unscaled time (px/s, x right, y up,
  // z 0); zero while it does not drag the view.
  rt::Vec3 PointerVelocity() const;
  // The pointer lies on the picture of the camera in use (viewport x and y within 0..1, edges
  // included); false without a camera. The camera draws the whole screen of the event
  // system, on which the pointer's clicks are routed.
  bool PointerInViewport() const;

 private:
  rt::Ref<rt::Camera> camera_;
  bool pressOnWidget_ = false;  // the mouse's primary button went down on a widget
};

}  // namespace game
