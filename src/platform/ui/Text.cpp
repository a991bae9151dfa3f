/*
 * Registers the label's fields and its SetText operation, and pairs alignment names with numbers
 * that must follow the enum's declaration order.
 */
#include "platform/ui/Text.h"

namespace rt {

std::span<const EnumEntry> EnumEntries(TextAlignment) {
  static constexpr EnumEntry entries[] = {
      {"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2}, {"MiddleLeft", 3}, {"MiddleCenter", 4},
      {"MiddleRight", 5}, {"LowerLeft", 6}, {"LowerCenter", 7}, {"LowerRight", 8},
  };
  return entries;
}

RT_REGISTER(Text) {
  RT_FIELD(text);
  RT_FIELD(fontSize);
  RT_FIELD(alignment);
  RT_OP(SetText);
}

}  // namespace rt
