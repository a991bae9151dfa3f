#include "platform/shooter/ShooterInput.h"

#include "platform/input/Input.h"

#include <algorithm>

namespace rt {

Vec2 ShooterInput::Look(const TouchTrackPad* trackPad) {
  Vec2 look{0, 0};
  if (trackPad && trackPad->IsActiveAndEnabled()) look += trackPad->Output();
  // A free mouse pointer belongs to the widgets; it turns the view only while captured.
  if (Input::CursorLocked() || Input::GetMouseButton(1)) {
    look += Vec2{Input::GetAxis(Axis::MouseX), Input::GetAxis(Axis::MouseY)};
  }
  return look * kLookDegreesPerUnit;
}

Vec2 ShooterInput::Walk(const TouchStick* stick) {
  Vec2 walk{Input::GetAxis(Axis::Horizontal), Input::GetAxis(Axis::Vertical)};
  if (stick && stick->IsActiveAndEnabled()) walk += stick->Output();
  return {std::clamp(walk.x, -1.0f, 1.0f), std::clamp(walk.y, -1.0f, 1.0f)};
}

}  // namespace rt
