#include "platform/input/TouchTrackPad.h"

namespace rt {

RT_REGISTER(TouchTrackPad) { RT_FIELD(sensitivity); }

TouchTrackPad::Drag* TouchTrackPad::Find(int pointerId) {
  for (Drag& d : drags_) {
    if (d.live && d.pointerId == pointerId) return &d;
  }
  return nullptr;
}

void TouchTrackPad::OnBeginDrag(const PointerEvent& event) {
  if (Find(event.pointerId)) return;
  for (Drag& d : drags_) {
    if (d.live) continue;
    // The drag's movement counts from the press, not from where it crossed the tap threshold.
    d = Drag{event.pointerId, true, event.pressPosition};
    return;
  }
}

void TouchTrackPad::OnDrag(const PointerEvent& event) {
  Drag* d = Find(event.pointerId);
  if (!d) return;  // begun before a reset, or one finger too many
  // Movement gathered in an earlier frame has been read (or missed) by now.
  const int64_t frame = Engine::Current().FrameCount();
  if (movedFrame_ != frame) {
    movedPx_ = {0, 0};
    movedFrame_ = frame;
  }
  movedPx_ += event.screenPosition - d->last;
  d->last = event.screenPosition;
}

void TouchTrackPad::OnEndDrag(const PointerEvent& event) {
  if (Drag* d = Find(event.pointerId)) d->live = false;
}

void TouchTrackPad::OnDisable() { DropDrags(); }

void TouchTrackPad::DropDrags() {
  for (Drag& d : drags_) d.live = false;
  movedPx_ = {0, 0};
  movedFrame_ = -1;
}

void TouchTrackPad::Reset() {
  DropDrags();
  ++resets_;
}

Vec2 TouchTrackPad::Output() const {
  if (movedFrame_ != Engine::Current().FrameCount()) return {0, 0};
  return movedPx_ * sensitivity;
}

}  // namespace rt
