#pragma once
// An image: a sprite tinted by a colour, optionally filled only in part (health bars,
// timers, progress rings).
//
// `fillAmount` is kept exactly as set, so game code reads back what it wrote even past the
// ends (1.5 reads 1.5); what is shown is ShownFill(), the amount clamped to 0..1. The fill
// only matters when `type` is Filled.

#include "platform/core/Reflection.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Sprite.h"

#include <span>

namespace rt {

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
std::span<const EnumEntry> EnumEntries(ImageType);
std::span<const EnumEntry> EnumEntries(FillMethod);

class Image : public Graphic {
  RT_COMPONENT(Image, Graphic)
 public:
  Asset<Sprite> sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  float fillAmount = 1;       // fraction shown when filled, as set (may lie outside 0..1)
  int fillOrigin = 0;         // edge or corner the fill grows from (0 = left / bottom)
  bool fillClockwise = true;  // radial fills
  bool preserveAspect = false;

  // The fraction actually drawn: fillAmount clamped to 0..1 (1 unless the type is Filled).
  float ShownFill() const;
  void SetSprite(std::shared_ptr<const Sprite> s);
};

}  // namespace rt
