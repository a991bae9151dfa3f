#pragma once
// Every key the game stores in the preference store, in one place.
//
// Components read and write these keys directly through rt::PlayerPrefs; none of them may
// spell a key of its own. Fixed keys are constants; per-gun keys are a fixed prefix followed
// by the gun number in plain decimal (gun 3 -> "GunUnlocked3"). A gun number is the 0-based
// index of the gun in the weapon shop's gun lists; gun 0 is the default gun.
//
// Integer keys: LevelsUnlocked, SoundsOn, MusicOn, RateUs, GunUnlocked<n>, GunFullyUpgraded<n>,
// CalledGunUnlock, CalledGunUpgrade, GunToUpgrade, pid. Float keys: GunDamage<n>,
// GunCapacity<n>, GunStability<n>. An absent key reads as 0 (or 0.0).

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace game::keys {

inline constexpr std::string_view kLevelsUnlocked = "LevelsUnlocked";  // highest level number that may start (1-based)
inline constexpr std::string_view kSoundsOn = "SoundsOn";              // 1 = sound on, anything else off
inline constexpr std::string_view kMusicOn = "MusicOn";                // 1 = menu music on, anything else off
inline constexpr std::string_view kRateUs = "RateUs";                  // 1 once the rating page was opened
// A rewarded video was requested to unlock the gun in kGunToUpgrade and is not yet rewarded.
inline constexpr std::string_view kCalledGunUnlock = "CalledGunUnlock";
// A rewarded video was requested to raise one value (kPid) of the gun in kGunToUpgrade.
inline constexpr std::string_view kCalledGunUpgrade = "CalledGunUpgrade";
inline constexpr std::string_view kGunToUpgrade = "GunToUpgrade";  // gun the pending reward applies to
inline constexpr std::string_view kPid = "pid";                    // value a pending upgrade raises (GunValue)

inline constexpr std::string_view kGunUnlockedPrefix = "GunUnlocked";            // int: 1 = unlocked
inline constexpr std::string_view kGunDamagePrefix = "GunDamage";                // float: upgrade level
inline constexpr std::string_view kGunCapacityPrefix = "GunCapacity";            // float: upgrade level
inline constexpr std::string_view kGunStabilityPrefix = "GunStability";          // float: upgrade level
inline constexpr std::string_view kGunFullyUpgradedPrefix = "GunFullyUpgraded";  // int: 1 = all three at 0.9+

// The fixed keys, for code that has to visit them all.
inline constexpr std::array<std::string_view, 8> kFixedKeys = {
    kLevelsUnlocked, kSoundsOn, kMusicOn, kRateUs, kCalledGunUnlock, kCalledGunUpgrade, kGunToUpgrade, kPid};

// The three upgradable values of a gun, numbered as "pid" stores them.
enum class GunValue : int { Damage = 0, Capacity = 1, Stability = 2 };
// Their key prefixes in that order (the order the shop initialises them in).
inline constexpr std::array<std::string_view, 3> kGunValuePrefixes = {kGunDamagePrefix, kGunCapacityPrefix,
                                                                      kGunStabilityPrefix};

// `prefix` followed by the gun number in plain decimal.
std::string GunKey(std::string_view prefix, int gun);
std::string GunUnlockedKey(int gun);
std::string GunDamageKey(int gun);
std::string GunCapacityKey(int gun);
std::string GunStabilityKey(int gun);
std::string GunFullyUpgradedKey(int gun);
// The key of value `pid` (0 damage, 1 capacity, 2 stability) of `gun`; none for any other pid.
std::optional<std::string> GunValueKey(int pid, int gun);

}  // namespace game::keys
