/*
 * Finds where a widget lies and how much of it shows by walking up its transform parents.
 * WidgetRect stops at the first rectangle, starting with the widget itself; ClipRect narrows a
 * practically endless area by each active scroller above; VisibleRect intersects the two.
 */
#include "platform/ui/WidgetLayout.h"

#include "platform/core/GameObject.h"
#include "platform/ui/PagedScroller.h"

#include <algorithm>

namespace rt {

UiRect WidgetRect(const GameObject& widget) {
  for (const Transform* t = &widget.transform(); t; t = t->Parent()) {
    const GameObject& o = t->gameObject();
    if (auto* rect = o.GetComponent<RectTransform>()) return rect->CanvasRect();
    if (auto* canvas = o.GetComponent<Canvas>()) return canvas->CanvasRect();
  }
  return UiRect{{0, 0}, {1920, 1080}};
}

// Spans that do not meet come out inverted: x 0..10 with 20..30 gives min 20, max 10.
UiRect Intersect(const UiRect& a, const UiRect& b) {
  return UiRect{{std::max(a.min.x, b.min.x), std::max(a.min.y, b.min.y)},
                {std::min(a.max.x, b.max.x), std::min(a.max.y, b.max.y)}};
}

UiRect ClipRect(const GameObject& widget) {
  constexpr float kEverywhere = 1e30f;
  UiRect area{{-kEverywhere, -kEverywhere}, {kEverywhere, kEverywhere}};
  // A scroller clips what lies inside it, not itself.
  for (const Transform* t = widget.transform().Parent(); t; t = t->Parent()) {
    const GameObject& o = t->gameObject();
    auto* scroller = o.GetComponent<PagedScroller>();
    if (scroller && scroller->IsActiveAndEnabled()) area = Intersect(area, WidgetRect(o));
  }
  return area;
}

UiRect VisibleRect(const GameObject& widget) { return Intersect(WidgetRect(widget), ClipRect(widget)); }

}  // namespace rt
