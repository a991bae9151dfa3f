/*
 * Builds the per-gun preference keys by appending a gun number to a prefix, with GunKey doing the
 * work for the named variants.
 */
#include "menu/StoredKeys.h"

namespace game::keys {

std::string GunKey(std::string_view prefix, int gun) {
  std::string key(prefix);
  key += std::to_string(gun);
  return key;
}

std::string GunUnlockedKey(int gun) { return GunKey(kGunUnlockedPrefix, gun); }
std::string GunDamageKey(int gun) { return GunKey(kGunDamagePrefix, gun); }
std::string GunCapacityKey(int gun) { return GunKey(kGunCapacityPrefix, gun); }
std::string GunStabilityKey(int gun) { return GunKey(kGunStabilityPrefix, gun); }
std::string GunFullyUpgradedKey(int gun) { return GunKey(kGunFullyUpgradedPrefix, gun); }

std::optional<std::string> GunValueKey(int pid, int gun) {
  // Tested before the cast to size_t, which would turn -1 into a huge index; the gun number is not
  // checked.
  if (pid < 0 || pid >= static_cast<int>(kGunValuePrefixes.size())) return std::nullopt;
  return GunKey(kGunValuePrefixes[static_cast<size_t>(pid)], gun);
}

}  // namespace game::keys
