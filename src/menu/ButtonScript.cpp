/*
 * Labels a menu button from its object's name on each enabling and, on a click, switches two lists
 * of objects on and off.
 */
#include "menu/ButtonScript.h"

#include "platform/core/GameObject.h"

#include <cctype>
#include <charconv>

namespace game {

RT_REGISTER(ButtonScript) {
  RT_FIELD(ObjectsToEnable);
  RT_FIELD(ObjectsToDisable);
  RT_FIELD(ShowNumbersOnly);
  RT_FIELD(ButtonName);
  RT_OP(ButtonClickFuc);
}

std::string DigitsOf(std::string_view text) {
  std::string digits;
  for (char c : text) {
    if (c >= '0' && c <= '9') digits += c;
  }
  return digits;
}

void ButtonScript::OnEnable() {
  rt::Transform* child = transform().Find("Text");
  rt::Text* label = child ? child->gameObject().GetComponent<rt::Text>() : nullptr;
  if (!label) return;
  ButtonName = label;
  std::string upper = gameObject().name;
  // toupper is defined only for unsigned char values and EOF, so a negative char has to be
  // converted first.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  label->text = ShowNumbersOnly ? "LEVEL " + DigitsOf(upper) : upper;
}

void ButtonScript::ButtonClickFuc() {
  for (auto& o : ObjectsToEnable) {
    // A reference that yields no object is skipped, and the rest of the list still runs.
    if (rt::GameObject* object = o.Get()) object->SetActive(true);
  }
  for (auto& o : ObjectsToDisable) {
    if (rt::GameObject* object = o.Get()) object->SetActive(false);
  }
}

}  // namespace game
