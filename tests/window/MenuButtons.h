#pragma once
// Where a widget of the bundled main menu lies on a screen of a given size, found by loading
// the menu and laying it out as the event system does.

#include "platform/ui/Canvas.h"
#include "platform/ui/WidgetLayout.h"
#include "support/BundledGame.h"

#include <string>

namespace windowtests {

// The centre (screen pixels, origin bottom-left) of the widget `name` of `game`'s scene on a
// `screen`-sized screen; the point is NaN when there is no such widget.
inline rt::Vec2 WidgetCentre(testsupport::BundledGame& game, const std::string& name, rt::Vec2 screen) {
  rt::GameObject* widget = game.engine.Find(name);
  const rt::Canvas* canvas = widget ? widget->GetComponentInParent<rt::Canvas>() : nullptr;
  if (!canvas) return rt::Vec2{NAN, NAN};
  return rt::WidgetRect(*widget).Center() / rt::CanvasPerScreen(*canvas, screen);
}

}  // namespace windowtests
