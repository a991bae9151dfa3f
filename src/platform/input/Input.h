#pragma once
// The game's way to read input: static functions such as `rt::Input::GetKey(rt::Key::F)` or
// `rt::Input::GetAxis("Vertical")` that forward to the current engine's InputSystem, which is
// created on first use. Semantics (edges, smoothing, units) are those of InputSystem.h.
// Main thread only; an engine must be running.

#include "platform/input/InputSystem.h"

#include <span>
#include <string_view>

namespace rt {

class Input {
 public:
  static InputSystem& Current();

  static bool GetKey(Key key) { return Current().GetKey(key); }
  static bool GetKeyDown(Key key) { return Current().GetKeyDown(key); }
  static bool GetKeyUp(Key key) { return Current().GetKeyUp(key); }
  static bool AnyKey() { return Current().AnyKey(); }
  static bool AnyKeyDown() { return Current().AnyKeyDown(); }

  static float GetAxis(std::string_view name) { return Current().GetAxis(name); }
  static float GetAxisRaw(std::string_view name) { return Current().GetAxisRaw(name); }
  static float GetAxis(Axis axis) { return Current().GetAxis(axis); }
  static float GetAxisRaw(Axis axis) { return Current().GetAxisRaw(axis); }

  static bool GetMouseButton(int button) { return Current().GetMouseButton(button); }
  static bool GetMouseButtonDown(int button) { return Current().GetMouseButtonDown(button); }
  static bool GetMouseButtonUp(int button) { return Current().GetMouseButtonUp(button); }
  static Vec2 MousePosition() { return Current().MousePosition(); }  // pixels, origin bottom-left
  static Vec2 MouseDelta() { return Current().MouseDelta(); }        // pixels this frame
  static Vec2 MouseVelocity() { return Current().MouseVelocity(); }  // pixels per second
  static Vec2 ScrollDelta() { return Current().ScrollDelta(); }      // notches this frame

  static int TouchCount() { return static_cast<int>(Current().Touches().size()); }
  static Touch GetTouch(int index);  // 0 <= index < TouchCount(); a default Touch otherwise
  static std::span<const Touch> Touches() { return Current().Touches(); }

  static void SetCursorLocked(bool locked) { Current().SetCursorLocked(locked); }
  static bool CursorLocked() { return Current().CursorLocked(); }
  static void SetCursorVisible(bool visible) { Current().SetCursorVisible(visible); }
  static bool CursorVisible() { return Current().CursorVisible(); }
};

}  // namespace rt
