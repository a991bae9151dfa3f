#pragma once
// The bundled playtests: what `wildrun autoplay` plays. A manifest (assets/playtests/
// Playtests.json) lists them in the order they are reported:
//   {"playtests": [
//     {"name": "Level1-win", "level": 1, "input": "Level1.json", "frames": 6000, "expect": "won"},
//     {"name": "Level1-idle", "level": 1, "frames": 6000, "expect": "lost",
//      "comment": "nobody touches anything: the time runs out"}, ...]}
// name:   unique, letters, digits, '-' and '_' (it names the playtest's files);
// level:  the selected level (1-based); "scene": the scene to start (default "GamePlay");
// input:  a scripted input file beside the manifest (none: no input at all);
// frames: the most frames to run (1/60 s each); the run ends at the mission's verdict;
// expect: "won" (the mission is completed), "lost" (it fails) or "none" (neither, within the
//         frames; with "to-the-end" true the run goes on after a verdict until its frames).
// Anything else is refused with one line naming the file, the JSON path and the problem.

#include "platform/datafile/FileError.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace frontend {

struct Playtest {
  std::string name;
  std::string scene = "GamePlay";
  int level = 0;
  std::filesystem::path input;  // empty: no input
  int frames = 0;
  std::string expect;           // "won", "lost" or "none"
  bool toTheEnd = false;        // keep running after the verdict
};

// Reads the manifest; nullopt with `error` set when it is refused. Input files must exist.
std::optional<std::vector<Playtest>> LoadPlaytests(const std::filesystem::path& manifest, rt::FileError& error);

}  // namespace frontend
