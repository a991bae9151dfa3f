#pragma once
// Calls wired in the scene for a widget held down and let go ("while this button is held,
// fill the health bar"): the pointer going down on the widget runs `onPress`, and its
// release runs `onRelease`, wherever the pointer is by then, so a press is always followed
// by its release. Put it next to a Button (for the pressed look) or on any widget object.
// Bindings run in their listed order through the type registry (see CallBinding.h).

#include "platform/ui/CallBinding.h"
#include "platform/ui/PointerHandler.h"

#include <vector>

namespace rt {

class PressBindings : public Behaviour, public PointerHandler {
  RT_COMPONENT(PressBindings, Behaviour)
 public:
  std::vector<CallBinding> onPress;    // run when the pointer goes down on the widget
  std::vector<CallBinding> onRelease;  // run when that pointer is let go

  void OnPointerDown(const PointerEvent& event) override;
  void OnPointerUp(const PointerEvent& event) override;
};

}  // namespace rt
