#pragma once
// The touch-control kit's track pad: a screen area that turns drags into a look input (camera
// yaw and pitch). It takes only the drags that begin on it: the event system hands it a press
// that lands on its widget (a RectTransform on its object), so a finger on a button drawn over
// it, or on another widget, never turns the view. A pad that covers the screen goes on a canvas
// of its own below the others (a Canvas with a lower sort order on its object), so that every
// other widget lies on top of it. Each finger (and the mouse's left button) is a drag of its
// own, so a thumb held on a button does not stop another finger dragging the pad.
// A drag counts from where it went down, once it has moved far enough to be a drag and not a
// tap (EventSystem::kDragStartPx); the pointer's position before the press plays no part.
//
// Output() is this frame's movement of the pad's drags times `sensitivity`, whichever
// behaviour reads it and in whatever order: the pointer is routed before any behaviour runs.
// Reset() drops the drags in progress and zeroes the output, so a camera does not jump when
// control changes hands; a finger still down after a reset turns nothing until it is pressed
// again. Switching the pad off drops its drags too.

#include "platform/core/Engine.h"
#include "platform/ui/PointerHandler.h"

#include <array>
#include <cstdint>

namespace rt {

class TouchTrackPad : public Behaviour, public DragHandler {
  RT_COMPONENT(TouchTrackPad, Behaviour)
 public:
  static constexpr int kMaxDrags = 5;  // fingers dragging the pad at once; more are ignored

  float sensitivity = 0.1f;  // output units per pixel of drag

  void OnBeginDrag(const PointerEvent& event) override;
  void OnDrag(const PointerEvent& event) override;
  void OnEndDrag(const PointerEvent& event) override;
  void OnDisable() override;

  void Reset();
  Vec2 Output() const;  // this frame's look input
  int ResetCount() const { return resets_; }

 private:
  struct Drag {
    int pointerId = 0;
    bool live = false;
    Vec2 last{0, 0};  // screen px where the drag was last seen
  };
  Drag* Find(int pointerId);
  void DropDrags();

  std::array<Drag, kMaxDrags> drags_{};
  Vec2 movedPx_{0, 0};        // drag movement gathered in frame `movedFrame_` (screen px)
  int64_t movedFrame_ = -1;
  int resets_ = 0;
};

}  // namespace rt
