#pragma once
// `--level N`: the level the gameplay scene plays. How the flag is read and where its value
// goes are kept here, in one place.

#include <CLI/CLI.hpp>

namespace rt {
class Engine;
}

namespace frontend {

// Adds `--level` to `command`; `level` receives it (left as it is when the flag is not given).
void AddLevelOption(CLI::App& command, int& level);
// Hands a level given on the command line to the game of `engine` before its first scene
// loads, as if the menu had chosen it; 0 (no flag) keeps the game's own choice.
void SelectLevel(rt::Engine& engine, int level);

}  // namespace frontend
