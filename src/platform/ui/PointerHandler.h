#pragma once
// The pointer as widgets receive it. A component that reacts to the pointer also derives
// from PointerHandler (`class Pedal : public rt::Behaviour, public rt::PointerHandler`);
// the event system finds it on the widget's object and calls it on the main thread, from
// inside EventSystem::PointerDown / PointerUp. A handler that is a behaviour is called only
// while it is active and enabled.
//
// Down goes to the handlers of the widget under the pointer; up goes to the handlers that
// received the down, wherever the pointer is then; click follows up when the pointer is
// released over the same widget it went down on.
//
// Dragging. A component that derives from DragHandler takes drags that start on it or on
// any widget below it in the hierarchy (a level button inside a scroller): once a held
// pointer has moved EventSystem::kDragStartPx from where it went down, the nearest such
// object from the pressed widget up receives begin-drag, then a drag call on every move,
// then end-drag on release. A press that became a drag is not a click.

#include "platform/math/Math.h"

namespace rt {

class GameObject;

struct PointerEvent {
  Vec2 screenPosition{0, 0};  // screen px, origin bottom-left, +y up
  int pointerId = 0;          // 0 for the mouse; fingers are numbered by whoever feeds them (PointerBridge)
  GameObject* target = nullptr;  // the object whose handlers are called
  Vec2 pressPosition{0, 0};   // screen px where the pointer went down (drags)
};

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerDown(const PointerEvent& /*event*/) {}
  virtual void OnPointerUp(const PointerEvent& /*event*/) {}
  virtual void OnPointerClick(const PointerEvent& /*event*/) {}
};

class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void OnBeginDrag(const PointerEvent& /*event*/) {}
  virtual void OnDrag(const PointerEvent& /*event*/) {}
  virtual void OnEndDrag(const PointerEvent& /*event*/) {}
};

}  // namespace rt
