#pragma once
// Names of the keys and axes the game reads.
//
// rt::Key lists the keyboard keys the game and its scripts use, plus the three pointer
// buttons as Mouse0..Mouse2 (so `GetKey(Key::Mouse0)` and `GetMouseButton(0)` agree).
// rt::Axis lists the built-in named axes. Each has one canonical name ("LeftShift",
// "Mouse ScrollWheel"); lookups by name ignore letter case, so scripts may write "w" or "W".
// New keys go before Mouse0 in the enum and in the name table of Key.cpp, nowhere else.

#include "platform/core/Reflection.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace rt {

enum class Key : int {
  None = 0,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Return, Space, Escape, Tab, Backspace, Delete, Insert, Home, End, PageUp, PageDown,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Comma, Period, Minus, Equals, Slash, Semicolon, Quote, LeftBracket, RightBracket, Backquote,
  Mouse0, Mouse1, Mouse2,  // pointer buttons 0 (primary), 1 (secondary), 2 (middle)
  Count
};

inline constexpr size_t kKeyCount = static_cast<size_t>(Key::Count);
inline constexpr int kPointerButtonCount = 3;

// Canonical name ("W", "Alpha1", "LeftShift"); "None" for Key::None or anything out of range.
std::string_view KeyName(Key key);
// The key named `name`, ignoring case; nullopt for an unknown name ("None" included).
std::optional<Key> FindKey(std::string_view name);
// The pointer button as a key (0 -> Mouse0); Key::None when out of range.
Key PointerButtonKey(int button);
// Lets components hold a Key field in scene files.
std::span<const EnumEntry> EnumEntries(Key);

enum class Axis : int {
  Horizontal,        // A/D, Left/Right arrows: -1 (left) .. +1 (right), smoothed
  Vertical,          // S/W, Down/Up arrows: -1 (back) .. +1 (forward), smoothed
  MouseScrollWheel,  // "Mouse ScrollWheel": vertical scroll this frame (notches * 0.1)
  MouseX,            // "Mouse X": pointer movement this frame (pixels * 0.1, + right)
  MouseY,            // "Mouse Y": pointer movement this frame (pixels * 0.1, + up)
  Count
};

inline constexpr size_t kAxisCount = static_cast<size_t>(Axis::Count);

std::string_view AxisName(Axis axis);
std::optional<Axis> FindAxis(std::string_view name);

}  // namespace rt
