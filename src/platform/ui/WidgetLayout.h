#pragma once
// Where widgets lie, shared by hit testing and drawing so that what is drawn is what takes
// the pointer. Rectangles are canvas pixels (origin bottom-left, +y up).
//
// A widget's area is its RectTransform's rectangle; an object without one (a label inside a
// button) fills the rectangle of its nearest placed ancestor. The visible part is that area
// cut by the viewport of every paged scroller above it: what lies outside a scroller's
// rectangle is neither drawn nor hit.

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace rt {

// The widget's rectangle, or its nearest placed ancestor's (the canvas, or a 1920x1080 one).
UiRect WidgetRect(const GameObject& widget);
// The common part of the viewports of the scrollers above the widget; everything when there
// is none.
UiRect ClipRect(const GameObject& widget);
// WidgetRect cut by ClipRect; min > max when nothing shows.
UiRect VisibleRect(const GameObject& widget);
// Both rectangles' common part; min > max when they do not meet.
UiRect Intersect(const UiRect& a, const UiRect& b);
// Canvas pixels per screen pixel when the canvas is stretched over a screen (px) of that size.
inline Vec2 CanvasPerScreen(const Canvas& canvas, Vec2 screenSize) { return canvas.referenceResolution / screenSize; }

namespace detail {
template <class Visit>
void VisitActive(GameObject& object, Visit& visit) {
  if (!object.ActiveInHierarchy()) return;
  visit(object);
  for (Transform* child : object.transform().Children()) VisitActive(child->gameObject(), visit);
}
}  // namespace detail

// Visits the active objects of the running scenes (the active one, then the surviving
// objects) in hierarchy order, the order widgets draw and are hit in, without allocating
// (hit tests and painting run every frame). `visit` must not change the hierarchy.
template <class Visit>
void ForEachActiveObject(Engine& engine, Visit visit) {
  for (Scene* scene : {&engine.ActiveScene(), &engine.PersistentScene()}) {
    for (GameObject* root : scene->Roots()) detail::VisitActive(*root, visit);
  }
}

}  // namespace rt
