#include "platform/ui/Dropdown.h"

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
  if (options.empty()) return 0;
  return std::clamp(index, 0, static_cast<int>(options.size()) - 1);
}

void Dropdown::SetValue(int index) {
  int next = Clamp(index);
  if (next == value) return;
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
  expanded_ = false;
  SetValue(index);
}

void Dropdown::OnDisable() {
  Selectable::OnDisable();
  expanded_ = false;
}

}  // namespace rt
