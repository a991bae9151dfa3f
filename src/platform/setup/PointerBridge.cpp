#include "platform/setup/PointerBridge.h"

#include "platform/input/InputSystem.h"
#include "platform/ui/EventSystem.h"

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
}

}  // namespace rt
