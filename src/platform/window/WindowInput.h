#pragma once
// The window's devices as the input system's events: SDL keyboard, mouse buttons, motion and
// wheel turned into InputSystem feed calls (see InputSystem.h).
//
// - Keys go by what they mean (SDL keycodes, so the key marked W is W on any layout); keys the
//   game has no name for, and the operating system's key repeats, are dropped.
// - The pointer is in drawable pixels with the origin at the bottom-left corner, +y up, as the
//   runtime expects: SDL's window units (origin top-left) are flipped and scaled by the
//   drawable-to-window ratio. A button event moves the pointer to where it happened first,
//   so a click lands on the widget under it as a finger's tap would.
// - While the cursor is locked, motion arrives as relative movement (MovePointer).
// - Wheel notches go to Scroll (+y away from the user whatever the system's scroll setting).
// - A game controller's left stick sets the Horizontal (+ right) and Vertical (+ forward) axes;
//   back inside its dead zone (kStickDeadZone of full travel) the axis is cleared, so the keys
//   steer it again. Controllers are opened as they are plugged in and closed as they go.

#include "platform/input/InputSystem.h"
#include "platform/math/Math.h"

#include <SDL.h>

#include <optional>

namespace rt {

inline constexpr float kStickDeadZone = 0.2f;  // fraction of a stick's travel that reads 0

// The axis value for a stick position of `raw` (SDL's -32768..32767): 0 inside the dead
// zone, then rising linearly to 1 at full travel.
float StickValue(int16_t raw);

// The game's key for an SDL keycode, or nullopt for one it has no name for.
std::optional<Key> KeyFromSdl(SDL_Keycode code);

// A window position (window units, origin top-left) in screen pixels (origin bottom-left)
// for a window of `windowSize` units whose drawable is `drawableSize` pixels.
Vec2 ScreenFromWindow(glm::ivec2 windowPosition, glm::ivec2 windowSize, glm::ivec2 drawableSize);

// Whether `event` is the player acting on a device (a key, the mouse, the wheel, a controller's
// stick or button), which a front end may hold back from the game; plugging a controller in
// or out is not.
bool IsPlayerInput(const SDL_Event& event);

// Feeds `event` to `input`; false when it is not a device event this knows.
bool FeedWindowEvent(const SDL_Event& event, InputSystem& input, glm::ivec2 windowSize, glm::ivec2 drawableSize);

}  // namespace rt
