#pragma once
// The shooter framework's weapon inventory: the ordered list of guns a character carries,
// and three positions in that list, the default, the primary and the secondary slot.
//
// When its character is created (Awake) the inventory takes the loadout the game chose:
//   1. it keeps exactly the weapons whose number is one of the three chosen weapon numbers,
//      in list order, and drops every other weapon from the list; a dropped weapon's
//      holster model is hidden, a kept weapon's is shown when its new position is one of
//      the three slot positions (other kept weapons keep theirs as the scene set it);
//   2. each kept weapon at a slot position p (tested default, primary, secondary) gets the
//      damage kDamagePerLevel x the damage level the game reports for p; a kept weapon at
//      any other position keeps the damage the scene gave it.
// The dropped weapons' objects stay where they are; only the list forgets them.
//
// The framework knows nothing of the game: the game installs one process-wide
// LoadoutSource (usually at static initialisation of its library) that answers both
// questions when asked. The inventory asks at the moment it applies the loadout, so it
// always sees the values the game holds then, whatever ran before it in the scene load.
// With no source installed, or a part of it left empty, that step changes nothing: the
// list (or the damage) stays as the scene gives it. Main thread only.

#include "platform/core/Engine.h"
#include "platform/shooter/Weapon.h"

#include <array>
#include <functional>
#include <vector>

namespace rt {

// The game's answers to the inventory.
struct LoadoutSource {
  // The weapon numbers to carry, in slot order: default, primary, secondary.
  std::function<std::array<int, 3>()> chosenWeapons;
  // The damage level the game holds for slot position `position` (a fraction, e.g. 0.33;
  // what a level never set reads as is the game's to say).
  std::function<float(int position)> damageLevel;
};

class WeaponInventory : public Component {
  RT_COMPONENT(WeaponInventory, Component)
 public:
  // A damage level of 1 gives this much damage (hit points per shot).
  static constexpr float kDamagePerLevel = 100;

  std::vector<Ref<Weapon>> weapons;  // carried guns, in order; the loadout filters it on creation
  int defaultSlot = 0;    // position in `weapons` of the default slot's gun
  int primarySlot = 1;    // position in `weapons` of the primary slot's gun
  int secondarySlot = 2;  // position in `weapons` of the secondary slot's gun

  // Installs the game's answers for every inventory created from now on (an empty source:
  // none). Returns the source that was installed before.
  static LoadoutSource SetLoadoutSource(LoadoutSource source);
  static const LoadoutSource& CurrentLoadoutSource();

  void Awake() override;

  // Filters the list by the chosen weapons and sets the slot weapons' damage (see above).
  // Awake does it once; calling it again filters what is left and reads the levels again.
  void ApplyLoadout();

  // The three slot positions in slot order (default, primary, secondary).
  std::array<int, 3> SlotPositions() const { return {defaultSlot, primarySlot, secondarySlot}; }
  int Count() const { return static_cast<int>(weapons.size()); }
  // The weapon at `position`, or null when the position is outside the list or its weapon
  // is gone.
  Weapon* WeaponAt(int position) const;
};

}  // namespace rt
