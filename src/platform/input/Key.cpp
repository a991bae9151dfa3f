/*
 * Turns keys and axes into their names and back through constant tables indexed by the enum value.
 * Name to value is a linear scan that ignores case; value to name is a bounds-checked index. The
 * reflection entries are built from the same key table at compile time, so both use the same
 * spellings. Nothing here changes at run time.
 */
#include "platform/input/Key.h"

#include <array>
#include <cctype>

namespace rt {
namespace {

// In enum order; the static_assert below keeps the table and the enum the same length.
constexpr std::array<std::string_view, kKeyCount> kKeyNames = {
    "None",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
    "Return", "Space", "Escape", "Tab", "Backspace", "Delete", "Insert", "Home", "End", "PageUp", "PageDown",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    "UpArrow", "DownArrow", "LeftArrow", "RightArrow",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Comma", "Period", "Minus", "Equals", "Slash", "Semicolon", "Quote", "LeftBracket", "RightBracket", "Backquote",
    "Mouse0", "Mouse1", "Mouse2",
};
// A missing name would leave an empty view at the end and fail here; the order of the names is not
// checked.
static_assert(kKeyNames.back() == "Mouse2", "the key name table must follow the Key enum");

constexpr std::array<std::string_view, kAxisCount> kAxisNames = {
    "Horizontal", "Vertical", "Mouse ScrollWheel", "Mouse X", "Mouse Y",
};

constexpr std::array<EnumEntry, kKeyCount> MakeKeyEntries() {
  std::array<EnumEntry, kKeyCount> entries{};
  // The stored value is the table index, so "A" gets 1, the same as Key::A.
  for (size_t i = 0; i < kKeyCount; ++i) entries[i] = {kKeyNames[i], static_cast<int64_t>(i)};
  return entries;
}
constexpr std::array<EnumEntry, kKeyCount> kKeyEntries = MakeKeyEntries();

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // std::tolower is undefined for negative values other than EOF, which a plain char above 127
    // can be, hence the casts.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string_view KeyName(Key key) {
  // A negative key becomes a huge size_t, so the one comparison below rejects both ends of the
  // range.
  auto i = static_cast<size_t>(key);
  return i < kKeyCount ? kKeyNames[i] : kKeyNames[0];
}

std::optional<Key> FindKey(std::string_view name) {
  // Starts past None, so the name "None" gives nullopt and not a key.
  for (size_t i = 1; i < kKeyCount; ++i) {
    if (SameIgnoringCase(kKeyNames[i], name)) return static_cast<Key>(i);
  }
  return std::nullopt;
}

Key PointerButtonKey(int button) {
  if (button < 0 || button >= kPointerButtonCount) return Key::None;
  // Relies on Mouse0..Mouse2 being consecutive: button 2 gives Mouse0 + 2, which is Mouse2.
  return static_cast<Key>(static_cast<int>(Key::Mouse0) + button);
}

// The argument only selects the overload; the span views a static table, so it never dangles.
std::span<const EnumEntry> EnumEntries(Key) { return kKeyEntries; }

std::string_view AxisName(Axis axis) {
  auto i = static_cast<size_t>(axis);
  // Out of range gives an empty view, as there is no "None" axis to fall back on.
  return i < kAxisCount ? kAxisNames[i] : std::string_view{};
}

std::optional<Axis> FindAxis(std::string_view name) {
  for (size_t i = 0; i < kAxisCount; ++i) {
    if (SameIgnoringCase(kAxisNames[i], name)) return static_cast<Axis>(i);
  }
  return std::nullopt;
}

}  // namespace rt
