/*
 * Turns each frame's mouse and touch state into UI pointer events. The mouse moves before it
 * presses or releases, so a click lands at the current position.
 */
#include "platform/setup/PointerBridge.h"

#include "platform/input/InputSystem.h"
#include "platform/ui/EventSystem.h"

#include <limits>

namespace rt {

void PointerBridge::BeginFrame(float) {
  auto* input = Engine::Current().Find<InputSystem>();
  if (!input) return;
  EventSystem& ui = EventSystem::Current();
  Vec2 at = input->MousePosition();
  if (at != last_) ui.PointerMove(at);
  last_ = at;
  if (input->GetMouseButtonDown(0)) ui.PointerDown(at);
  if (input->GetMouseButtonUp(0)) ui.PointerUp(at);

  for (const Touch& t : input->Touches()) {
    // Adding 1 to the largest int would overflow, so that id is skipped; finger 0 becomes pointer
    // 1, clear of the mouse's 0.
    if (t.fingerId > std::numeric_limits<int>::max() - kFirstTouchPointer) continue;  // no id left to give it
    const int pointer = kFirstTouchPointer + t.fingerId;
    switch (t.phase) {
      case TouchPhase::Began: ui.PointerDown(t.position, pointer); break;
      case TouchPhase::Moved: ui.PointerMove(t.position, pointer); break;
      case TouchPhase::Stationary: break;
      case TouchPhase::Ended: ui.PointerUp(t.position, pointer); break;
    }
  }
}

}  // namespace rt
