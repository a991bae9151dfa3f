#pragma once
// A scripted input file for headless runs: input events, each due at a frame or at a game
// time counted from the moment the script starts playing (InputSystem::Play). A script played
// before the first frame therefore counts the engine's own frames and game time.
//
// The file is JSON: a list of events, or an object {"events": [...]}. Each event has exactly
// one of
//   "frame": N   (whole number >= 1) applies at the start of the N-th frame, or
//   "time": T    (seconds >= 0) applies at the start of the first frame whose game time is
//                >= T (1 us of leeway for round-off in the summed frame times),
// and one input:
//   {"key": "W", "down": true}                 a key goes down (or up with false)
//   {"axis": "Horizontal", "value": -1}         the axis reads -1 until set again;
//                                               "value": null hands it back to its keys
//   {"pointer": [x, y]}                         the pointer moves to (x, y) pixels
//   {"button": 0, "down": true}                 a pointer button (0, 1 or 2); may carry
//                                               "pointer": [x, y] to move there first
//   {"scroll": 1} or {"scroll": [x, y]}          the wheel turns (notches; + away from the user)
//   {"touch": 0, "down": true, "position": [x, y]}   finger 0 lands; without "down" it moves;
//                                               "down": false lifts it (after moving, if
//                                               "position" is given)
// Every object may have a "comment". Anything else is refused: Load and Parse throw an
// InputScriptError whose message is one line naming the file, the JSON path, what was
// expected and what was found, as every data file's errors do (platform/datafile/FileError.h):
//   playtest.json: /events/3/key: expected a key name, found "Shfit" (did you mean "Shift"?)
// and no script is produced. A number too large for a float (a pointer position, an axis
// value) is refused like any other wrong value. Events due at the same frame apply in file order.

#include "platform/input/InputEvent.h"

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class InputScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class InputScript {
 public:
  struct Entry {
    int64_t frame = 0;  // 1-based frame since Play; 0 when the entry is timed
    double time = -1;   // game time since Play (s); < 0 when the entry is at a frame
    InputEvent event;
  };

  // Reads and checks a script file; throws InputScriptError.
  static InputScript Load(const std::filesystem::path& path);
  // Checks script text; `fileName` names it in error lines. Throws InputScriptError.
  static InputScript Parse(std::string_view text, std::string_view fileName);

  // Scripts may also be built in code (tests, tools).
  InputScript& AtFrame(int64_t frame, const InputEvent& event);
  InputScript& AtTime(double seconds, const InputEvent& event);

  const std::vector<Entry>& Entries() const { return entries_; }  // in file order
  const std::string& FileName() const { return fileName_; }

 private:
  std::string fileName_;
  std::vector<Entry> entries_;
};

}  // namespace rt
