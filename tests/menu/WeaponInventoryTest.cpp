// The shooter framework's weapon inventory on a character built in code, with the game's
// answers replaced by a test loadout: which weapons stay in the list, which holster models
// show, which damage values change, and what happens with no answers at all.

#include "platform/core/Engine.h"
#include "platform/shooter/WeaponInventory.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace {

// Installs a loadout for one scope and puts the game's back afterwards.
struct ScopedLoadout {
  explicit ScopedLoadout(rt::LoadoutSource source)
      : previous(rt::WeaponInventory::SetLoadoutSource(std::move(source))) {}
  ~ScopedLoadout() { rt::WeaponInventory::SetLoadoutSource(std::move(previous)); }
  rt::LoadoutSource previous;
};

// A character carrying weapons 0..4 (damage 50 + number, holster models all hidden),
// created as a scene load creates it.
struct Character {
  rt::Engine engine;
  rt::WeaponInventory* inventory = nullptr;
  std::vector<rt::Weapon*> weapons;

  Character(std::array<int, 3> slots, int destroyed = -1) {
    rt::GameObject* player = engine.CreateObject("Player");
    for (int n = 0; n < 5; ++n) {
      rt::GameObject* gun = engine.CreateObject("Gun" + std::to_string(n), &player->transform());
      rt::GameObject* holster = engine.CreateObject("Holster", &gun->transform());
      holster->SetActive(false);
      auto* weapon = gun->AddComponent<rt::Weapon>();
      weapon->weaponNumber = n;
      weapon->damage = 50.0f + static_cast<float>(n);
      weapon->holsterModel = holster;
      weapons.push_back(weapon);
    }
    player->SetActive(false);
    inventory = player->AddComponent<rt::WeaponInventory>();
    for (rt::Weapon* w : weapons) inventory->weapons.emplace_back(w);
    inventory->defaultSlot = slots[0];
    inventory->primarySlot = slots[1];
    inventory->secondarySlot = slots[2];
    if (destroyed >= 0) engine.DestroyImmediate(&weapons[static_cast<size_t>(destroyed)]->gameObject());
    player->SetActive(true);
  }
  std::vector<int> Carried() const {
    std::vector<int> numbers;
    for (int i = 0; i < inventory->Count(); ++i) numbers.push_back(inventory->WeaponAt(i)->weaponNumber);
    return numbers;
  }
  bool HolsterShown(int n) const { return weapons[static_cast<size_t>(n)]->holsterModel->ActiveSelf(); }
  float Damage(int n) const { return weapons[static_cast<size_t>(n)]->damage; }
};

TEST(WeaponInventoryTest, KeepsTheChosenWeaponsInOrderAndSetsTheSlotPositionsDamage) {
  struct Case {
    const char* what;
    std::array<int, 3> chosen;
    std::array<int, 3> slots;
    int destroyed;
    std::vector<int> carried;
    std::vector<bool> holsters;  // weapons 0..4 (a destroyed weapon reads false)
    std::vector<float> damage;   // weapons 0..4 (a destroyed weapon reads 0)
  };
  // The test's damage level for slot position p is 0.1 x (p + 1).
  const std::vector<Case> cases = {
      {"chosen out of order", {4, 0, 2}, {0, 1, 2}, -1, {0, 2, 4},
       {true, false, true, false, true}, {10, 51, 20, 53, 30}},
      {"a chosen number no weapon has", {0, 3, 9}, {0, 1, 2}, -1, {0, 3},
       {true, false, false, true, false}, {10, 51, 52, 20, 54}},
      {"the third kept weapon off every slot", {1, 2, 3}, {0, 1, 4}, -1, {1, 2, 3},
       {false, true, true, false, false}, {50, 10, 20, 53, 54}},
      {"two slots on one position", {0, 1, 2}, {1, 1, 0}, -1, {0, 1, 2},
       {true, true, false, false, false}, {10, 20, 52, 53, 54}},
      {"a chosen weapon whose object is gone", {0, 1, 2}, {0, 1, 2}, 1, {0, 2},
       {true, false, true, false, false}, {10, 0, 20, 53, 54}},
  };
  rt::LoadoutSource source;
  std::array<int, 3> chosen{};
  source.chosenWeapons = [&] { return chosen; };
  source.damageLevel = [](int position) { return 0.1f * static_cast<float>(position + 1); };
  ScopedLoadout loadout(source);
  for (const Case& c : cases) {
    chosen = c.chosen;
    Character character(c.slots, c.destroyed);
    EXPECT_EQ(character.Carried(), c.carried) << c.what;
    for (int n = 0; n < 5; ++n) {
      if (n == c.destroyed) continue;
      EXPECT_EQ(character.HolsterShown(n), c.holsters[static_cast<size_t>(n)]) << c.what << ", weapon " << n;
      EXPECT_FLOAT_EQ(character.Damage(n), c.damage[static_cast<size_t>(n)]) << c.what << ", weapon " << n;
    }
  }
}

TEST(WeaponInventoryTest, WithoutTheGamesAnswersTheSceneKeepsItsList) {
  {
    ScopedLoadout none({});
    Character character({0, 1, 2});
    EXPECT_EQ(character.Carried(), (std::vector<int>{0, 1, 2, 3, 4}));
    for (int n = 0; n < 5; ++n) {
      EXPECT_FALSE(character.HolsterShown(n)) << n;
      EXPECT_FLOAT_EQ(character.Damage(n), 50.0f + static_cast<float>(n)) << n;
    }
  }
  {
    rt::LoadoutSource filterOnly;
    filterOnly.chosenWeapons = [] { return std::array<int, 3>{3, 0, 0}; };
    ScopedLoadout loadout(filterOnly);
    Character character({0, 1, 2});
    EXPECT_EQ(character.Carried(), (std::vector<int>{0, 3}));
    EXPECT_FLOAT_EQ(character.Damage(0), 50) << "no damage levels: the scene's damage stays";
    EXPECT_FLOAT_EQ(character.Damage(3), 53);
  }
}

}  // namespace
