#pragma once
// How a player steers the shooter framework's character: the look input (degrees to turn
// this frame) from the touch kit's track pad and, on a desktop, the mouse while the cursor
// is locked or the right button is held; and the walk input from the "Horizontal" and
// "Vertical" axes (keys, a game controller's stick, scripted input) plus the touch kit's
// stick. Read on the main thread during the frame; nothing here keeps state.

#include "platform/input/TouchTrackPad.h"
#include "platform/shooter/TouchStick.h"
#include "platform/math/Math.h"

namespace rt {

struct ShooterInput {
  // Degrees of turn per unit of look input ("Mouse X" and the track pad read about 0.1 unit
  // per pixel, so 0.2 degrees per pixel).
  static constexpr float kLookDegreesPerUnit = 2.0f;

  // Degrees to turn this frame: x to the right (yaw), y up (pitch).
  static Vec2 Look(const TouchTrackPad* trackPad);
  // The walk input this frame: x to the right, y forwards, each -1..1; `stick` may be null.
  static Vec2 Walk(const TouchStick* stick);
};

}  // namespace rt
