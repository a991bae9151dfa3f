#pragma once
// One change of input, as the window front end, a test or an input script delivers it.
// Events are queued by the input system and take effect, in the order given, at the start
// of the next frame (see InputSystem.h). Positions are screen pixels with the origin at the
// bottom-left corner, +x right, +y up.

#include "platform/input/Key.h"
#include "platform/math/Math.h"

#include <cstdint>

namespace rt {

struct InputEvent {
  enum class Kind : uint8_t {
    Key,          // `key` goes down (`down`) or up; pointer buttons are keys Mouse0..Mouse2
    Axis,         // `axis` reads `value` from now on, until set again or cleared
    ClearAxis,    // `axis` follows its keys or the pointer again
    PointerTo,    // the pointer moves to `vector` (pixels)
    PointerBy,    // the pointer moves by `vector` (pixels; relative motion of a locked cursor)
    Scroll,       // the wheel turns by `vector` (notches; +y away from the user, +x right)
    TouchDown,    // finger `touch` lands at `vector` (pixels)
    TouchMove,    // finger `touch` moves to `vector` (pixels)
    TouchUp,      // finger `touch` lifts
  };

  Kind kind = Kind::Key;
  Key key = Key::None;
  bool down = false;
  rt::Axis axis = rt::Axis::Horizontal;
  float value = 0;
  Vec2 vector{0, 0};
  int touch = 0;  // finger id

  static InputEvent KeyChange(Key k, bool isDown) {
    InputEvent e;
    e.kind = Kind::Key;
    e.key = k;
    e.down = isDown;
    return e;
  }
  static InputEvent AxisValue(rt::Axis a, float v) {
    InputEvent e;
    e.kind = Kind::Axis;
    e.axis = a;
    e.value = v;
    return e;
  }
  static InputEvent AxisCleared(rt::Axis a) {
    InputEvent e;
    e.kind = Kind::ClearAxis;
    e.axis = a;
    return e;
  }
  static InputEvent Pointer(Kind k, Vec2 v) {  // PointerTo, PointerBy or Scroll
    InputEvent e;
    e.kind = k;
    e.vector = v;
    return e;
  }
  static InputEvent Finger(Kind k, int id, Vec2 position = {0, 0}) {  // TouchDown/Move/Up
    InputEvent e;
    e.kind = k;
    e.touch = id;
    e.vector = position;
    return e;
  }
};

}  // namespace rt
