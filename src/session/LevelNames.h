#pragma once
// Helpers every level-aware component shares.
//
// The gameplay scene keeps each level's objects under a container whose name carries the
// level's number ("Level 3", "Level3Animals"). Animals, driving controllers and the menu's
// level buttons read that number; objects of the running level step out of their container
// so that throwing away the other levels' containers cannot take them along.

#include "platform/core/Object.h"
#include "platform/core/Transform.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

namespace game {

// The decimal number made of the digits of `name`, every other character removed
// ("Level 12 button" -> 12). Nothing when the name has no digit or the number does not fit an
// int: such a name names no level.
std::optional<int> LevelNumberFromName(std::string_view name);

// The level number of `object`'s parent's name; 0 (no level) without a parent or number.
int LevelNumberOfParent(const rt::Transform& object);

// Moves `object` to the top of its scene, keeping its world placement, when `levelNumber`
// (1-based) is the running level's; `currentLevel` is the running level's 0-based index.
// Returns whether it moved.
bool LeaveLevelContainer(rt::Transform& object, int levelNumber, int currentLevel);

// Keeps, in order, the first occurrence of every entry that still exists: missing entries
// and repeats go. Long lists (event-bus listeners, one per animal) pass a scratch buffer kept
// by the caller: repeats are then found with a sorted copy instead of a search per entry.
// Allocates nothing once the scratch buffer has grown to the list's size.
template <class T>
void KeepFirstOfEach(std::vector<rt::Ref<T>>& refs, std::vector<const T*>* scratch = nullptr) {
  std::erase_if(refs, [](const rt::Ref<T>& r) { return !r; });
  if (scratch && refs.size() > 16) {
    scratch->clear();
    for (const auto& r : refs) scratch->push_back(r.Get());
    std::sort(scratch->begin(), scratch->end());
    if (std::adjacent_find(scratch->begin(), scratch->end()) == scratch->end()) return;
  }
  size_t kept = 0;
  for (size_t i = 0; i < refs.size(); ++i) {
    const auto end = refs.begin() + static_cast<std::ptrdiff_t>(kept);
    if (std::find(refs.begin(), end, refs[i]) == end) refs[kept++] = refs[i];
  }
  refs.resize(kept);
}

}  // namespace game
