/*
 * Turns a load fraction into percentage text and a fill, and writes both to the widgets that were
 * passed.
 */
#include "menu/LoadingProgress.h"

#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <cmath>
#include <cstdio>

namespace game {

void ShowLoadProgress(float p, rt::Text* label, rt::Image* bar, rt::Image* circle) {
  float fill = p;
  char text[32];
  // For p = 0.456 lround(45.6) is 46, giving "46 %".
  std::snprintf(text, sizeof text, "%ld %%", std::lround(100.0 * static_cast<double>(p)));
  if (p > 0.89f) {
    fill = 1;
    std::snprintf(text, sizeof text, "100 %%");
  }
  if (label) label->text = text;
  if (bar) bar->fillAmount = fill;
  if (circle) circle->fillAmount = fill;
}

}  // namespace game
