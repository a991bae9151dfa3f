// Stored key texts are data already on players' phones: they must never change.

#include "menu/StoredKeys.h"

#include <gtest/gtest.h>

namespace {

using namespace game::keys;

// The gun number is appended in plain decimal with no padding, so gun 12 gives GunDamage12 and gun
// 0 still gets its digit. The expected texts are spelled out so that a changed prefix fails here.
TEST(StoredKeysTest, PerGunKeysAreThePrefixAndThePlainGunNumber) {
  struct Case {
    std::string key;
    const char* text;
  };
  const Case cases[] = {
      {GunUnlockedKey(3), "GunUnlocked3"},         {GunDamageKey(12), "GunDamage12"},
      {GunCapacityKey(0), "GunCapacity0"},         {GunStabilityKey(7), "GunStability7"},
      {GunFullyUpgradedKey(10), "GunFullyUpgraded10"}, {*GunValueKey(0, 4), "GunDamage4"},
      {*GunValueKey(1, 4), "GunCapacity4"},        {*GunValueKey(2, 4), "GunStability4"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.key, c.text);
  // Only 0, 1 and 2 pick a value. Outside that range the result is empty, so callers must test it
  // before dereferencing.
  EXPECT_FALSE(GunValueKey(3, 4)) << "pid 3 names no value";
  EXPECT_FALSE(GunValueKey(-1, 4));
  EXPECT_EQ(kFixedKeys, (std::array<std::string_view, 8>{"LevelsUnlocked", "SoundsOn", "MusicOn", "RateUs",
                                                         "CalledGunUnlock", "CalledGunUpgrade", "GunToUpgrade",
                                                         "pid"}));
}

}  // namespace
