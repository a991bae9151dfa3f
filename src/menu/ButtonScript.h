#pragma once
// ButtonScript: the small component on menu buttons that switches screens. A click
// (ButtonClickFuc, usually reached through MainMenuManager::ButtonClickFunc) activates every
// object of ObjectsToEnable in order, then deactivates every object of ObjectsToDisable in
// order, so an object named in both lists ends inactive.
//
// It also labels its button: each time it is enabled, a child named "Text" that carries a
// label is remembered in ButtonName and shows the button object's name in upper case, or,
// with ShowNumbersOnly, "LEVEL " followed by the digits of that name (Level7 -> "LEVEL 7").
// A button without such a child keeps whatever label it has.

#include "platform/core/Component.h"
#include "platform/ui/Text.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// The decimal digits of `text`, every other character removed ("level 12 button" -> "12").
std::string DigitsOf(std::string_view text);

class ButtonScript : public rt::Behaviour {
  RT_COMPONENT(ButtonScript, rt::Behaviour)
 public:
  std::vector<rt::Ref<rt::GameObject>> ObjectsToEnable;   // activated on a click, in order
  std::vector<rt::Ref<rt::GameObject>> ObjectsToDisable;  // deactivated after the activations
  bool ShowNumbersOnly = false;                           // label "LEVEL <digits of the name>"
  rt::Ref<rt::Text> ButtonName;                           // run time: the label, found on enabling

  void OnEnable() override;
  void ButtonClickFuc();
};

}  // namespace game
