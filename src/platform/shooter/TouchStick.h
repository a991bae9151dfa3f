#pragma once
// The touch kit's walking stick: an on-screen area where a thumb pressed down and dragged
// gives a walk input, the drag from where it went down over `radiusPixels`, at most 1 long
// (x to the right, y forwards). Letting go, or the stick being switched off, gives 0. The
// character motor adds it to the "Horizontal" and "Vertical" axes. It needs a widget (a
// RectTransform and an Image) on its object for the event system to hand it the pointer.

#include "platform/core/Engine.h"
#include "platform/ui/PointerHandler.h"

namespace rt {

class TouchStick : public Behaviour, public PointerHandler, public DragHandler {
  RT_COMPONENT(TouchStick, Behaviour)
 public:
  float radiusPixels = 120;  // drag that gives a full input (screen pixels)

  void OnPointerDown(const PointerEvent& event) override;
  void OnPointerUp(const PointerEvent& event) override;
  void OnDrag(const PointerEvent& event) override;
  void OnEndDrag(const PointerEvent& event) override;
  void OnDisable() override;

  Vec2 Output() const { return output_; }

 private:
  Vec2 origin_{0, 0};
  Vec2 output_{0, 0};
};

}  // namespace rt
