#pragma once
// A drop-down list: a list of option texts and the index of the chosen one.
//
// SetValue(i) chooses an option (clamped to the list) and, when the index changes, shows
// its text on the caption label, runs the `onValueChanged` bindings (bindings of kind None
// or Int receive the new index; others pass their own argument) and raises `valueChanged`.
// Click() opens or closes the list; SelectOption(i) chooses from the open list and closes
// it. With no options the value is 0 and no change is reported.
//
// The open list's rows hang below the drop-down, each as large as the drop-down itself, and
// cover everything else on its canvas: the event system routes the pointer on a row to the
// drop-down, and a click there chooses that row (OptionAt says which), as Click() would
// after the widget has been selected. A press outside the box and its rows closes the list
// and goes on to what it landed on.

#include "platform/core/Notification.h"
#include "platform/ui/CallBinding.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

#include <string>
#include <vector>

namespace rt {

class Dropdown : public Selectable {
  RT_COMPONENT(Dropdown, Selectable)
 public:
  std::vector<std::string> options;
  int value = 0;                              // index of the chosen option
  Ref<Text> captionText;                      // shows the chosen option, when set
  std::vector<CallBinding> onValueChanged;    // run when the value changes
  Notification<int> valueChanged;             // code listeners, after the bindings

  void SetValue(int index);
  // Sets the value and caption without reporting a change.
  void SetValueWithoutNotify(int index);
  const std::string* SelectedText() const;
  void AddOptions(const std::vector<std::string>& texts);
  void ClearOptions();
  // Writes the chosen option's text to the caption.
  void RefreshShownValue();

  bool IsExpanded() const { return expanded_; }
  void Show() { expanded_ = true; }
  void Hide() { expanded_ = false; }
  // Chooses option `index` from the list and closes it.
  void SelectOption(int index);

  // Where the open list lies, in canvas px: row `index`, and all of its rows together.
  UiRect OptionRect(int index) const;
  UiRect ListRect() const;
  // The row of the open list at a canvas point, or -1 (also while the list is closed).
  int OptionAt(Vec2 canvasPoint) const;

  void OnPointerClick(const PointerEvent& event) override;

  void Start() override { RefreshShownValue(); }
  void OnDisable() override;

 protected:
  void OnClicked() override;

 private:
  int Clamp(int index) const;
  bool expanded_ = false;
  int clickedOption_ = -1;  // the row under the click being handled, or -1
};

}  // namespace rt
