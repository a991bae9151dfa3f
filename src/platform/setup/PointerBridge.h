#pragma once
// Feeds the pointer of the input layer (mouse, a touch, or scripted input) to the UI event
// system each frame, right after input is applied, so that buttons react to it.

#include "platform/core/Engine.h"

namespace rt {

class PointerBridge final : public System {
 public:
  int Order() const override { return -900; }  // after the input system's -1000
  void BeginFrame(float unscaledDeltaTime) override;

 private:
  Vec2 last_{-1, -1};
};

}  // namespace rt
