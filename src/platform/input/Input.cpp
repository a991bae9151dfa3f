/*
 * Fetches the input system from the current engine on every call and bounds-checks touch lookups
 * by index.
 */
#include "platform/input/Input.h"

namespace rt {

InputSystem& Input::Current() { return Engine::Current().Get<InputSystem>(); }

Touch Input::GetTouch(int index) {
  auto touches = Current().Touches();
  if (index < 0 || static_cast<size_t>(index) >= touches.size()) return {};
  return touches[static_cast<size_t>(index)];
}

}  // namespace rt
