#pragma once
// A text label. `text` is what is shown, exactly as set (the typewriter effect and game
// code write it); the widget painter (platform/render/ui) lays it out and draws its glyphs.

#include "platform/ui/Graphic.h"

#include <span>
#include <string>

namespace rt {

// Where the text sits in its rectangle.
enum class TextAlignment {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};
std::span<const EnumEntry> EnumEntries(TextAlignment);

class Text : public Graphic {
  RT_COMPONENT(Text, Graphic)
 public:
  std::string text;                                  // UTF-8
  int fontSize = 14;                                 // canvas px
  TextAlignment alignment = TextAlignment::UpperLeft;

  void SetText(const std::string& value) { text = value; }
};

}  // namespace rt
