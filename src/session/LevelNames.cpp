/*
 * Reads level numbers out of object names and frees the running level's objects from their
 * container.
 */
#include "session/LevelNames.h"

#include "platform/core/GameObject.h"

#include <climits>

namespace game {

std::optional<int> LevelNumberFromName(std::string_view name) {
  int64_t number = 0;
  bool any = false;
  for (char c : name) {
    if (c < '0' || c > '9') continue;
    any = true;
    number = number * 10 + (c - '0');
    // Checked after each digit: number is at most INT_MAX before every multiplication, so the
    // int64_t cannot overflow.
    if (number > INT_MAX) return std::nullopt;
  }
  if (!any) return std::nullopt;
  return static_cast<int>(number);
}

int LevelNumberOfParent(const rt::Transform& object) {
  const rt::Transform* parent = object.Parent();
  return parent ? LevelNumberFromName(parent->Name()).value_or(0) : 0;
}

bool LeaveLevelContainer(rt::Transform& object, int levelNumber, int currentLevel) {
  // With currentLevel 2, only levelNumber 3 moves.
  if (!object.Parent() || levelNumber != currentLevel + 1) return false;
  object.SetParent(nullptr, true);
  return true;
}

}  // namespace game
