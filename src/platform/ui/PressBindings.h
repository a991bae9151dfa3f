#pragma once
// Calls wired in the scene for a widget held down and let go ("while this button is held,
// fill the health bar"): the pointer going down on the widget runs `onPress`, and its
// release runs `onRelease`, wherever the pointer is by then, so a press is always followed
// by its release. Put it next to a Button (for the pressed look) or on any widget object.
// Bindings run in their listed order through the type registry (see CallBinding.h).
//
// A held press also ends when the widget can no longer be held: its object is hidden, this
// component is disabled, or the button beside it is disabled or made non-interactable (seen
// at the next frame). The release then runs at once, and the pointer's own release later
// runs nothing more. A press on a non-interactable button runs nothing.

#include "platform/ui/CallBinding.h"
#include "platform/ui/PointerHandler.h"

#include <vector>

namespace rt {

class PressBindings : public Behaviour, public PointerHandler {
  RT_COMPONENT(PressBindings, Behaviour)
 public:
  std::vector<CallBinding> onPress;    // run when the pointer goes down on the widget
  std::vector<CallBinding> onRelease;  // run when that pointer is let go

  bool IsHeld() const { return held_; }

  void OnPointerDown(const PointerEvent& event) override;
  void OnPointerUp(const PointerEvent& event) override;
  void Update() override;
  void OnDisable() override;

 private:
  // The widget takes presses: no button beside it, or one that is interactable.
  bool CanBeHeld() const;
  void Release();

  bool held_ = false;  // onPress ran and its release has not
};

}  // namespace rt
