/*
 * Keeps a pressed flag from the event system's pointer calls and derives the widget's state from
 * it, its interactability and the hovered object. A pointer click and a scripted one share the
 * same path through Click.
 */
#include "platform/ui/Selectable.h"

#include "platform/core/GameObject.h"
#include "platform/ui/EventSystem.h"

namespace rt {

RT_REGISTER(Selectable) {
  RT_FIELD(interactable);
  RT_FIELD(normalColor);
  RT_FIELD(highlightedColor);
  RT_FIELD(pressedColor);
  RT_FIELD(disabledColor);
  RT_OP(Click);
  RT_OP(SetInteractable);
}

bool Selectable::Click() {
  if (!IsInteractable()) return false;
  EventSystem::Current().SetSelectedObject(&gameObject());
  OnClicked();
  return true;
}

SelectionState Selectable::State() const {
  const Engine* engine = Engine::TryCurrent();
  const EventSystem* events = engine ? engine->Find<EventSystem>() : nullptr;
  return State(events ? events->HoveredObject() : nullptr);
}

// The first match wins, so a held widget that becomes non-interactable shows Disabled, and a held
// one under the pointer shows Pressed.
SelectionState Selectable::State(const GameObject* hovered) const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (pressed_) return SelectionState::Pressed;
  if (hovered == &gameObject()) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

Color Selectable::ColorOf(SelectionState state) const {
  switch (state) {
    case SelectionState::Highlighted: return highlightedColor;
    case SelectionState::Pressed: return pressedColor;
    case SelectionState::Disabled: return disabledColor;
    case SelectionState::Normal: break;
  }
  return normalColor;
}

// A press that began while the widget was not interactable stays unpressed, even if it is made
// interactable before the release.
void Selectable::OnPointerDown(const PointerEvent&) { pressed_ = IsInteractable(); }
void Selectable::OnPointerUp(const PointerEvent&) { pressed_ = false; }
void Selectable::OnPointerClick(const PointerEvent&) { Click(); }

}  // namespace rt
