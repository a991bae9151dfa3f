#pragma once
// The bundled playtests: what `wildrun autoplay` plays. A manifest (assets/playtests/
// Playtests.json) lists them in the order they are reported:
//   {"playtests": [
//     {"name": "Level1-win", "level": 1, "input": "Level1.json", "frames": 6000, "expect": "won"},
//     {"name": "Level1-idle", "level": 1, "frames": 6000, "expect": "lost",
//      "comment": "nobody touches anything: the time runs out"}, ...]}
// name:   unique, letters, digits, '-' and '_' (it names the playtest's files);
// scene:  the scene to start (default "GamePlay");
// level:  the selected level (1-based); required for GamePlay, optional for a scene that
//         chooses its own (the main menu);
// input:  a scripted input file beside the manifest (none: no input at all);
// frames: the most frames to run (1/60 s each); the run ends at the mission's verdict;
// expect: "won" (the mission is completed), "lost" (it fails) or "none" (neither, within the
//         frames; with "to-the-end" true the run goes on after a verdict until its frames);
// expect-keys: stored keys the run must leave in its preference store, each an integer, a
//         number with a fraction (a float key, compared to 1e-4) or null (the key is absent):
//         {"GunUnlocked5": 1, "GunDamage5": 0.67, "GunToUpgrade": null}.
// prefs:  stored keys written into the run's fresh preference store before it starts, each an
//         integer or a number with a fraction (a float key): {"LevelsUnlocked": 2} opens level
//         2 as a player who has won level 1 would have it.
// expect-log: lines the run's log must show in this order, each "KIND: TEXT" where TEXT is how
//         the entry's text begins: ["mission: completed level 1", "scene: loaded MainMenu"].
// bot:    a playtest bot's plan (BotPlan.h), played alongside the input file, if any:
//         {"from-frame": 300, "hunt": ["GazzelleToShoot"]} or a list of steps.
// seeds:  further seeds of the run's random numbers (whole numbers >= 0) the playtest is also
//         played with, each its own playtest named NAME-seedN after the one on the default seed:
//         "seeds": [1, 2] gives NAME, NAME-seed1 and NAME-seed2.
// Anything else is refused with one line naming the file, the JSON path and the problem.

#include "platform/datafile/FileError.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace frontend {

// A key a playtest expects in the run's preference store.
struct StoredKey {
  enum class Kind { Absent, Int, Float };
  std::string key;
  Kind kind = Kind::Absent;
  int intValue = 0;
  float floatValue = 0;
};

struct Playtest {
  std::string name;
  std::string scene = "GamePlay";
  int level = 0;
  std::filesystem::path input;  // empty: no input
  int frames = 0;
  std::string expect;           // "won", "lost" or "none"
  bool toTheEnd = false;        // keep running after the verdict
  std::vector<StoredKey> prefs;       // written into the run's preference store first; never Absent
  std::vector<StoredKey> expectKeys;  // checked in the run's preference store afterwards
  std::vector<std::string> expectLog;  // "kind: text" lines the log shows in this order
  std::string bot;                     // the bot's plan as JSON text; empty: no bot
  std::optional<uint64_t> seed;        // empty: the run's default seed
};

// Reads the manifest; nullopt with `error` set when it is refused. Input files must exist.
std::optional<std::vector<Playtest>> LoadPlaytests(const std::filesystem::path& manifest, rt::FileError& error);

// The first of `expected` ("kind: text" lines) that the run's JSON-lines log `log` does not
// show in order after the ones before it, or empty when it shows them all.
std::string FindMissingLogLine(const std::vector<std::string>& expected, const std::filesystem::path& log);

// Writes `keys` into the preference store in `prefsFolder` (made when missing): empty when they
// are stored, else the store's one-line error.
std::string WriteStoredKeys(const std::vector<StoredKey>& keys, const std::filesystem::path& prefsFolder);

// Compares the expected keys with the preference store in `prefsFolder`: empty when every one
// holds, else one line naming each key that does not ("GunUnlocked5: expected 1, found 0").
std::string CheckStoredKeys(const std::vector<StoredKey>& expected, const std::filesystem::path& prefsFolder);

}  // namespace frontend
