#pragma once
// Placement of a widget on its canvas: a rectangle in canvas pixels, used for hit testing
// and by the widget painter (platform/render/ui) to draw.
//
// A RectTransform sits next to the object's Transform; the Transform keeps the hierarchy,
// the RectTransform only says where the rectangle lies inside its parent's rectangle. The
// parent rectangle is the nearest ancestor's RectTransform, or the canvas when the nearest
// ancestor with a placement is the canvas object (or there is none). Canvas coordinates are
// pixels of the canvas' reference resolution, origin at the bottom-left corner, +y up.
//
// Anchors are fractions (0..1) of the parent rectangle. With both anchors at one point the
// rectangle is `sizeDelta` large and its pivot sits `anchoredPosition` away from that point;
// with spread anchors the rectangle stretches with the parent and `sizeDelta` is added to
// the anchored span. The Transform's scale and rotation are not applied.
// The rectangle is computed on demand from the parent chain, so it is always current.

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace rt {

class Canvas;

// An axis-aligned rectangle in canvas pixels.
struct UiRect {
  Vec2 min{0, 0};  // bottom-left corner (px)
  Vec2 max{0, 0};  // top-right corner (px)
  Vec2 Size() const { return max - min; }
  Vec2 Center() const { return (min + max) * 0.5f; }
  // Edges included, so touching widgets both claim the shared edge.
  bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

class RectTransform : public Component {
  RT_COMPONENT(RectTransform, Component)
 public:
  Vec2 anchorMin{0.5f, 0.5f};     // lower-left anchor, fraction of the parent rectangle
  Vec2 anchorMax{0.5f, 0.5f};     // upper-right anchor, fraction of the parent rectangle
  Vec2 anchoredPosition{0, 0};    // pivot relative to the anchor point (canvas px)
  Vec2 sizeDelta{100, 100};       // size (px) beyond the anchors' span
  Vec2 pivot{0.5f, 0.5f};         // fraction of the own rectangle that anchoredPosition places

  // The rectangle in the canvas' pixels.
  UiRect CanvasRect() const;
  // The canvas this widget is drawn on (the nearest Canvas of it or its ancestors).
  Canvas* OwningCanvas() const;
  // Sets anchors and pivot to one point and the rectangle to `size` at `position` (px).
  void Place(Vec2 position, Vec2 size, Vec2 anchor = {0.5f, 0.5f});
};

}  // namespace rt
