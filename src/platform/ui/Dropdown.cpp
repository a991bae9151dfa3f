/*
 * Keeps a chosen index, its caption and an open or closed option list in step. OnPointerClick
 * stores the row under the pointer for OnClicked, which selects that row or, with none, toggles
 * the list. SetValue reports a change to the bindings and then to code listeners, while
 * ClearOptions and SetValueWithoutNotify change the value silently.
 */
#include "platform/ui/Dropdown.h"

#include "platform/ui/EventSystem.h"
#include "platform/ui/WidgetLayout.h"

#include <algorithm>

namespace rt {

RT_REGISTER(Dropdown) {
  RT_FIELD(options);
  RT_FIELD(value);
  RT_FIELD(captionText);
  RT_FIELD(onValueChanged);
  RT_OP(SetValue);
  RT_OP(SelectOption);
  RT_OP(Show);
  RT_OP(Hide);
}

int Dropdown::Clamp(int index) const {
  // An empty list would give std::clamp an upper bound of -1, below its lower bound, which is
  // undefined.
  if (options.empty()) return 0;
  return std::clamp(index, 0, static_cast<int>(options.size()) - 1);
}

void Dropdown::SetValue(int index) {
  int next = Clamp(index);
  if (next == value) return;
  // Stored and shown before anyone is told, so handlers that read the drop-down see the new
  // option.
  value = next;
  RefreshShownValue();
  const Value argument{value};
  RunBindings(onValueChanged, *this, "value-changed", &argument);
  valueChanged.Raise(value);
}

void Dropdown::SetValueWithoutNotify(int index) {
  value = Clamp(index);
  RefreshShownValue();
}

const std::string* Dropdown::SelectedText() const {
  if (value < 0 || value >= static_cast<int>(options.size())) return nullptr;
  return &options[static_cast<size_t>(value)];
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  options.insert(options.end(), texts.begin(), texts.end());
  RefreshShownValue();
}

void Dropdown::ClearOptions() {
  options.clear();
  value = 0;
  RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
  Text* caption = captionText.Get();
  if (!caption) return;
  const std::string* shown = SelectedText();
  caption->text = shown ? *shown : std::string();
}

void Dropdown::SelectOption(int index) {
  // The list closes even when the chosen index is already current and SetValue returns early.
  expanded_ = false;
  SetValue(index);
}

UiRect Dropdown::OptionRect(int index) const {
  const UiRect box = WidgetRect(gameObject());
  const float rowHeight = box.Size().y;
  // Canvas y grows upwards: under a box from y 100 to 130, row 0 spans 70 to 100 and row 1 spans
  // 40 to 70.
  const float top = box.min.y - rowHeight * static_cast<float>(index);
  return UiRect{{box.min.x, top - rowHeight}, {box.max.x, top}};
}

UiRect Dropdown::ListRect() const {
  const UiRect box = WidgetRect(gameObject());
  const float rows = static_cast<float>(options.size());
  return UiRect{{box.min.x, box.min.y - box.Size().y * rows}, {box.max.x, box.min.y}};
}

int Dropdown::OptionAt(Vec2 canvasPoint) const {
  if (!expanded_) return -1;
  // A shared edge belongs to the upper row.
  for (int i = 0; i < static_cast<int>(options.size()); ++i) {
    if (OptionRect(i).Contains(canvasPoint)) return i;
  }
  return -1;
}

void Dropdown::OnPointerClick(const PointerEvent& event) {
  const Canvas* canvas = gameObject().GetComponentInParent<Canvas>();
  const Vec2 perScreen = canvas ? CanvasPerScreen(*canvas, EventSystem::Current().ScreenSize()) : Vec2{1, 1};
  // Set before the base call and reset after it, so a click made without a pointer finds -1 and
  // toggles the list.
  clickedOption_ = OptionAt(event.screenPosition * perScreen);
  Selectable::OnPointerClick(event);
  clickedOption_ = -1;
}

void Dropdown::OnClicked() {
  if (clickedOption_ >= 0) SelectOption(clickedOption_);
  else expanded_ = !expanded_;
}

void Dropdown::OnDisable() {
  Selectable::OnDisable();
  expanded_ = false;
}

}  // namespace rt
