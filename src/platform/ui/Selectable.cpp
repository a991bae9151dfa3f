#include "platform/ui/Selectable.h"

#include "platform/core/GameObject.h"
#include "platform/ui/EventSystem.h"

namespace rt {

RT_REGISTER(Selectable) {
  RT_FIELD(interactable);
  RT_OP(Click);
  RT_OP(SetInteractable);
}

bool Selectable::Click() {
  if (!IsInteractable()) return false;
  EventSystem::Current().SetSelectedObject(&gameObject());
  OnClicked();
  return true;
}

void Selectable::OnPointerDown(const PointerEvent&) { pressed_ = IsInteractable(); }
void Selectable::OnPointerUp(const PointerEvent&) { pressed_ = false; }
void Selectable::OnPointerClick(const PointerEvent&) { Click(); }

}  // namespace rt
