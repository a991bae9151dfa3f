#include "platform/input/TouchTrackPad.h"

#include "platform/input/Input.h"

namespace rt {

RT_REGISTER(TouchTrackPad) { RT_FIELD(sensitivity); }

void TouchTrackPad::Update() {
  // A drag counts from the frame after the pointer went down, so a reset mid-drag holds
  // until the pointer is pressed again.
  if (Input::GetMouseButtonDown(0)) dragging_ = true;
  if (!Input::GetMouseButton(0)) dragging_ = false;
  output_ = dragging_ ? Input::MouseDelta() * sensitivity : Vec2{0, 0};
}

void TouchTrackPad::Reset() {
  dragging_ = false;
  output_ = {0, 0};
  ++resets_;
}

}  // namespace rt
