/*
 * Runs one list of bindings when a press starts and another when it ends, with held_ pairing them.
 * Pointer up, the per-frame check and disabling all end the press through Release.
 */
#include "platform/ui/PressBindings.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Selectable.h"

namespace rt {

RT_REGISTER(PressBindings) {
  RT_FIELD(onPress);
  RT_FIELD(onRelease);
}

bool PressBindings::CanBeHeld() const {
  const Selectable* button = gameObject().GetComponent<Selectable>();
  return !button || button->IsInteractable();
}

void PressBindings::OnPointerDown(const PointerEvent&) {
  if (held_ || !CanBeHeld()) return;
  held_ = true;
  RunBindings(onPress, *this, "press");
}

void PressBindings::OnPointerUp(const PointerEvent&) { Release(); }

void PressBindings::Update() {
  // A button switched off under the finger would otherwise keep its press running.
  if (held_ && !CanBeHeld()) Release();
}

void PressBindings::OnDisable() { Release(); }

void PressBindings::Release() {
  if (!held_) return;
  // Cleared first, so a release binding that disables this component does not run the list again.
  held_ = false;
  RunBindings(onRelease, *this, "release");
}

}  // namespace rt
