/*
 * Filters a character's gun list by the game's chosen numbers, then sets the damage of guns left
 * at slot positions. Both steps read one process-wide source at the time they run, so it has to be
 * installed before Awake to count in that pass.
 */
#include "platform/shooter/WeaponInventory.h"

#include <algorithm>
#include <utility>

namespace rt {

namespace {
LoadoutSource& Source() {
  // Built on first use, so a static initialiser elsewhere can install a source whatever the
  // initialisation order.
  static LoadoutSource source;
  return source;
}

void SetModelActive(const Weapon& weapon, bool active) {
  if (GameObject* model = weapon.holsterModel.Get()) model->SetActive(active);
}
}  // namespace

RT_REGISTER(WeaponInventory) {
  RT_FIELD(weapons);
  RT_FIELD(defaultSlot);
  RT_FIELD(primarySlot);
  RT_FIELD(secondarySlot);
}

LoadoutSource WeaponInventory::SetLoadoutSource(LoadoutSource source) {
  return std::exchange(Source(), std::move(source));
}

const LoadoutSource& WeaponInventory::CurrentLoadoutSource() { return Source(); }

void WeaponInventory::Awake() { ApplyLoadout(); }

Weapon* WeaponInventory::WeaponAt(int position) const {
  if (position < 0 || position >= Count()) return nullptr;
  return weapons[static_cast<size_t>(position)].Get();
}

void WeaponInventory::ApplyLoadout() {
  const LoadoutSource& source = Source();
  const std::array<int, 3> slots = SlotPositions();
  auto atSlot = [&](int position) { return std::find(slots.begin(), slots.end(), position) != slots.end(); };

  if (source.chosenWeapons) {
    const std::array<int, 3> chosen = source.chosenWeapons();
    // Kept weapons close up in list order; a weapon whose object is gone is dropped too.
    std::vector<Ref<Weapon>> kept;
    kept.reserve(weapons.size());
    for (const Ref<Weapon>& ref : weapons) {
      Weapon* weapon = ref.Get();
      if (!weapon) continue;
      if (std::find(chosen.begin(), chosen.end(), weapon->weaponNumber) != chosen.end()) {
        // kept.size() is the position this weapon is about to take, so the test comes before the
        // push.
        if (atSlot(static_cast<int>(kept.size()))) SetModelActive(*weapon, true);
        kept.push_back(ref);
      } else {
        SetModelActive(*weapon, false);
      }
    }
    weapons = std::move(kept);
  }

  // Runs after the filter because positions refer to the shortened list; a level of 0.33 gives 33
  // damage.
  if (source.damageLevel) {
    for (int position = 0; position < Count(); ++position) {
      Weapon* weapon = WeaponAt(position);
      if (!weapon || !atSlot(position)) continue;
      weapon->damage = kDamagePerLevel * source.damageLevel(position);
    }
  }
}

}  // namespace rt
