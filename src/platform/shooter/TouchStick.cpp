/*
 * Turns a thumb drag into a vector by remembering the press point and measuring each later drag
 * position from it.
 */
#include "platform/shooter/TouchStick.h"

#include <algorithm>

namespace rt {

RT_REGISTER(TouchStick) { RT_FIELD(radiusPixels); }

void TouchStick::OnPointerDown(const PointerEvent& event) {
  origin_ = event.screenPosition;
  output_ = {0, 0};
}

void TouchStick::OnDrag(const PointerEvent& event) {
  // The floor of 1 keeps a zero radius from dividing by zero; 60 pixels at radius 120 give 0.5.
  Vec2 drag = (event.screenPosition - origin_) / std::max(radiusPixels, 1.0f);
  const float length = std::sqrt(drag.x * drag.x + drag.y * drag.y);
  if (length > 1) drag /= length;
  output_ = drag;
}

void TouchStick::OnPointerUp(const PointerEvent&) { output_ = {0, 0}; }
void TouchStick::OnEndDrag(const PointerEvent&) { output_ = {0, 0}; }
void TouchStick::OnDisable() { output_ = {0, 0}; }

}  // namespace rt
