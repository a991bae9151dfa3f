#include "camera/CameraInput.h"

#include "platform/app/Application.h"
#include "platform/input/Input.h"
#include "platform/ui/EventSystem.h"

namespace game {

bool CameraInput::IsMobile() { return rt::Application::IsMobilePlatform(); }

void CameraInput::BeginFrame(float) {
  // A press that lands on a button is the button's, not a drag of the view.
  if (rt::Input::GetMouseButtonDown(0)) pressOnWidget_ = rt::EventSystem::Current().IsPointerOverWidget();
}

rt::Vec3 CameraInput::PointerVelocity() const {
  const float dt = rt::Engine::Current().UnscaledDeltaTime();
  if (rt::Input::TouchCount() > 0) {
    const rt::Vec2 moved = rt::Input::GetTouch(0).deltaPosition;
    return dt > 0 ? rt::Vec3{moved / dt, 0} : rt::vec::kZero;
  }
  // A drag counts from the frame after the press: the pointer may have jumped to where it
  // was pressed in the same frame.
  const bool held = rt::Input::GetMouseButton(0) && !rt::Input::GetMouseButtonDown(0);
  const bool dragging = rt::Input::CursorLocked() || (held && !pressOnWidget_);
  return dragging ? rt::Vec3{rt::Input::MouseVelocity(), 0} : rt::vec::kZero;
}

bool CameraInput::PointerInViewport() const {
  if (!camera_) return false;
  const rt::Vec2 pointer = rt::Input::TouchCount() > 0 ? rt::Input::GetTouch(0).position : rt::Input::MousePosition();
  // The camera draws the whole screen, and the screen is the one the pointer's clicks are
  // routed on (the window's drawable, or the headless screen scripts are written for).
  const rt::Vec2 screen = rt::EventSystem::Current().ScreenSize();
  if (screen.x <= 0 || screen.y <= 0) return false;
  const rt::Vec2 v = pointer / screen;
  return v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1;
}

}  // namespace game
