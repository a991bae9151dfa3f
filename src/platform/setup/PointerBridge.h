#pragma once
// Feeds the pointers of the input layer to the UI event system each frame, right after input
// is applied, so that widgets react to them: the mouse (or scripted pointer) as pointer 0,
// with its left button, and each finger on a touch screen as a pointer of its own, numbered
// kFirstTouchPointer + its finger id, so that one finger can hold a button while another drags.

#include "platform/core/Engine.h"

namespace rt {

class PointerBridge final : public System {
 public:
  static constexpr int kFirstTouchPointer = 1;  // the event system's id of finger 0

  int Order() const override { return -900; }  // after the input system's -1000
  void BeginFrame(float unscaledDeltaTime) override;

 private:
  Vec2 last_{-1, -1};
};

}  // namespace rt
