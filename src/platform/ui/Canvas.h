#pragma once
// The root of a tree of widgets. Widgets draw and take the pointer in the order of their
// canvas' sort order (higher on top), then in hierarchy order (later siblings and children
// on top of what precedes them). A disabled canvas shows nothing and takes no pointer.
//
// Its rectangle is the reference resolution, origin bottom-left; the event system maps the
// screen onto it by stretching (see EventSystem::SetScreenSize).

#include "platform/core/Component.h"
#include "platform/ui/RectTransform.h"

namespace rt {

class Canvas : public Behaviour {
  RT_COMPONENT(Canvas, Behaviour)
 public:
  int sortOrder = 0;                        // higher draws on top of lower
  Vec2 referenceResolution{1920, 1080};     // canvas size (px)

  UiRect CanvasRect() const { return UiRect{{0, 0}, referenceResolution}; }
};

}  // namespace rt
