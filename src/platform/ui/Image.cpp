/*
 * Registers an image's fields and enum names, and works out the shown fill without changing the
 * stored amount.
 */
#include "platform/ui/Image.h"

#include <algorithm>

namespace rt {

std::span<const EnumEntry> EnumEntries(ImageType) {
  // Each number must equal that name's position in the enum.
  static constexpr EnumEntry entries[] = {{"Simple", 0}, {"Sliced", 1}, {"Tiled", 2}, {"Filled", 3}};
  return entries;
}

std::span<const EnumEntry> EnumEntries(FillMethod) {
  static constexpr EnumEntry entries[] = {
      {"Horizontal", 0}, {"Vertical", 1}, {"Radial90", 2}, {"Radial180", 3}, {"Radial360", 4}};
  return entries;
}

RT_REGISTER(Image) {
  RT_FIELD(sprite);
  RT_FIELD(type);
  RT_FIELD(fillMethod);
  RT_FIELD(fillAmount);
  RT_FIELD(fillOrigin);
  RT_FIELD(fillClockwise);
  RT_FIELD(preserveAspect);
}

float Image::ShownFill() const {
  // A Simple image with fillAmount 0.3 still shows 1.
  if (type != ImageType::Filled) return 1;
  return std::clamp(fillAmount, 0.0f, 1.0f);
}

void Image::SetSprite(std::shared_ptr<const Sprite> s) {
  // Read the name first: the move below empties s.
  sprite.name = s ? s->name : std::string();
  sprite.data = std::move(s);
}

}  // namespace rt
