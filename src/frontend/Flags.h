#pragma once
// Checks of command-line values, so that a bad flag is refused before anything runs with one
// line that names the flag, what it takes in words and what was given (quoted and escaped):
//   --dt: expected a frame time in seconds (a finite number above 0), found "nan"
// CLI11 puts the flag's name in front of the text these return.

#include <CLI/CLI.hpp>

#include <cstdint>
#include <string>

namespace frontend {

// A whole number from `lowest` to `highest`; `what` names it ("a number of frames").
CLI::Validator WholeNumber(std::string what, int64_t lowest, int64_t highest);
// A finite number above 0; `what` names it ("a frame time in seconds").
CLI::Validator PositiveSeconds(std::string what);
// Any text but the empty one; `what` names it ("a folder").
CLI::Validator NonEmpty(std::string what);

}  // namespace frontend
