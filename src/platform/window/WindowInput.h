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
// - The controller also rides: its triggers are the throttle, the right one forwards and the
//   left one backwards, on the Vertical axis (PadThrottle), and its buttons are the riding keys
//   (PadButtonKey): A the front brake (F), X the rear brake (B), the right shoulder the boost
//   (E), and the pad's arrows the arrow keys. So the game reads a controller exactly as it reads
//   the keyboard.

#include "platform/input/InputSystem.h"
#include "platform/math/Math.h"

#include <SDL.h>

#include <optional>

namespace rt {

inline constexpr float kStickDeadZone = 0.2f;  // fraction of a stick's travel that reads 0

inline constexpr float kTriggerDeadZone = 0.1f;  // fraction of a trigger's pull that reads 0

// The axis value for a stick position of `raw` (SDL's -32768..32767): 0 inside the dead
// zone, then rising linearly to 1 at full travel.
float StickValue(int16_t raw);
// The same for a trigger's pull (SDL's 0..32767), 0 to 1.
float TriggerValue(int16_t raw);
// What the Vertical axis reads for the left stick's `stickY` (SDL's, + down) and the two
// triggers: the right trigger's pull less the left's while either is pulled, else the stick
// (+ forward); nullopt when all are at rest, which hands the axis back to the keys.
std::optional<float> PadThrottle(int16_t stickY, int16_t leftTrigger, int16_t rightTrigger);
// The game's key for a controller button (SDL_GameControllerButton), or nullopt.
std::optional<Key> PadButtonKey(uint8_t button);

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
