#pragma once
// The base of widgets a person clicks: buttons and drop-down lists.
//
// A selectable is interactable when its `interactable` flag is set and it is active and
// enabled. Click() is what a pointer click does and what tests and scripted input call: on
// an interactable widget it makes the widget's object the event system's selected object
// (before anything else runs, so handlers can ask which widget was clicked), then performs
// the widget's action; on any other it does nothing and returns false.
// While the pointer is held down on an interactable widget, IsPressed() is true.
//
// Its look follows its state: State() is Disabled when it is not interactable, Pressed
// while held, Highlighted while a resting pointer (a mouse) is on it, else Normal; the
// state's colour tints the Graphic on the same object when the widget is drawn.

#include "platform/core/Component.h"
#include "platform/ui/PointerHandler.h"

namespace rt {

enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

class Selectable : public Behaviour, public PointerHandler {
  RT_COMPONENT(Selectable, Behaviour)
 public:
  bool interactable = true;
  Color normalColor{1, 1, 1, 1};                  // tints by state, multiplied into the graphic's colour
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  bool IsInteractable() const { return interactable && IsActiveAndEnabled(); }
  bool IsPressed() const { return pressed_; }
  void SetInteractable(bool value) { interactable = value; }
  SelectionState State() const;
  // The state, given what the resting pointer is on (for callers that asked the event
  // system once for many widgets).
  SelectionState State(const GameObject* hovered) const;
  // The tint of a state.
  Color ColorOf(SelectionState state) const;

  // Selects the widget and performs its action; false when it is not interactable.
  bool Click();

  void OnPointerDown(const PointerEvent& event) override;
  void OnPointerUp(const PointerEvent& event) override;
  void OnPointerClick(const PointerEvent& event) override;
  void OnDisable() override { pressed_ = false; }

 protected:
  // The widget's action, after it has been selected.
  virtual void OnClicked() {}

 private:
  bool pressed_ = false;
};

}  // namespace rt
