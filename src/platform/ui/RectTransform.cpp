#include "platform/ui/RectTransform.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"

namespace rt {

RT_REGISTER(RectTransform) {
  RT_FIELD(anchorMin);
  RT_FIELD(anchorMax);
  RT_FIELD(anchoredPosition);
  RT_FIELD(sizeDelta);
  RT_FIELD(pivot);
}

namespace {
// The rectangle a child of `parent` is placed in: the nearest placement or canvas from
// `parent` up; a widget on no canvas is placed on a 1920x1080 one.
UiRect ParentRectOf(const Transform* parent) {
  for (const Transform* t = parent; t; t = t->Parent()) {
    GameObject& o = t->gameObject();
    if (auto* rect = o.GetComponent<RectTransform>()) return rect->CanvasRect();
    if (auto* canvas = o.GetComponent<Canvas>()) return canvas->CanvasRect();
  }
  return UiRect{{0, 0}, {1920, 1080}};
}
}  // namespace

UiRect RectTransform::CanvasRect() const {
  // A canvas object's own rectangle is the canvas.
  if (auto* canvas = GetComponent<Canvas>()) return canvas->CanvasRect();
  UiRect parent = ParentRectOf(transform().Parent());
  Vec2 span = parent.Size();
  Vec2 lo = parent.min + span * anchorMin;
  Vec2 hi = parent.min + span * anchorMax;
  UiRect r;
  r.min = lo + anchoredPosition - sizeDelta * pivot;
  r.max = hi + anchoredPosition + sizeDelta * (Vec2{1, 1} - pivot);
  return r;
}

Canvas* RectTransform::OwningCanvas() const { return gameObject().GetComponentInParent<Canvas>(); }

void RectTransform::Place(Vec2 position, Vec2 size, Vec2 anchor) {
  anchorMin = anchorMax = anchor;
  pivot = {0.5f, 0.5f};
  anchoredPosition = position;
  sizeDelta = size;
}

}  // namespace rt
