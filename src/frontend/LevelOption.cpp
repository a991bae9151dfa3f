/*
 * Carries the --level flag into the game's session; the flag admits only 1 and up, which leaves 0
 * free to mean no choice.
 */
#include "frontend/LevelOption.h"

#include "frontend/Flags.h"
#include "session/Session.h"

#include <limits>

namespace frontend {

void AddLevelOption(CLI::App& command, int& level) {
  command.add_option("--level", level, "Selected level number of the gameplay scene (1-based)")
      ->check(WholeNumber("a level number", 1, std::numeric_limits<int>::max()));
}

void SelectLevel(rt::Engine& engine, int level) {
  if (level > 0) game::Session::Of(engine).LevelNumber = level;
}

}  // namespace frontend
