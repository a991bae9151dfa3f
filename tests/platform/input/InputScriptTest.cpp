// Scripted input: events at frames and game times, and the one-line refusal of bad files.

#include "platform/core/Engine.h"
#include "platform/input/Input.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// One line per frame: keys with their edges (W+ went down, W held, W- went up), the
// Horizontal axis, the pointer, a scroll and the number of fingers.
std::string Summary(const rt::InputSystem& in) {
  std::string s;
  for (rt::Key key : {rt::Key::W, rt::Key::Space, rt::Key::Mouse0}) {
    std::string name(rt::KeyName(key));
    // The order of these tests matters: a key that went down this frame also reads as held, so
    // asking GetKey first would hide the "+" edge.
    if (in.GetKeyDown(key)) s += name + "+ ";
    else if (in.GetKeyUp(key)) s += name + "- ";
    else if (in.GetKey(key)) s += name + " ";
  }
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "H=%.1f P=(%g,%g)", in.GetAxis(rt::Axis::Horizontal), in.MousePosition().x,
                in.MousePosition().y);
  s += buffer;
  // Shown only when the wheel moved, as with touches below, so the expected lines name them only
  // in frames where they matter.
  if (float scroll = in.GetAxis(rt::Axis::MouseScrollWheel); scroll != 0) {
    std::snprintf(buffer, sizeof buffer, " S=%.1f", scroll);
    s += buffer;
  }
  if (!in.Touches().empty()) s += " T=" + std::to_string(in.Touches().size());
  return s;
}

TEST(InputScript, EventsApplyAtTheirFramesAndTimesInFileOrder) {
  // The release of "w" at frame 3 stands before its press at frame 1, so events must be taken by
  // when they are due, not by where they stand. File order decides only between events due
  // together, such as the tap's press and release at 0.25. The lower-case "w" must name the same
  // key as "W".
  const char* text = R"({
    "comment": "walk, jump, steer, click",
    "events": [
      {"frame": 3, "key": "w", "down": false},
      {"frame": 1, "key": "W", "down": true},
      {"time": 0.25, "key": "Space", "down": true},
      {"time": 0.25, "key": "Space", "down": false, "comment": "a tap"},
      {"frame": 2, "axis": "Horizontal", "value": -1},
      {"frame": 4, "axis": "Horizontal", "value": null},
      {"frame": 2, "pointer": [40, 30]},
      {"frame": 4, "button": 0, "down": true, "pointer": [50, 30]},
      {"frame": 5, "button": 0, "down": false},
      {"time": 0.45, "scroll": -1},
      {"frame": 5, "touch": 2, "down": true, "position": [5, 6]}
    ]})";
  rt::Engine engine;
  auto& in = engine.Get<rt::InputSystem>();
  in.Play(rt::InputScript::Parse(text, "walk.json"));

  // Each frame lasts 0.1 s, so the scroll at 0.45 s is due in frame 5, at 0.5 s, and one notch
  // down reads as -0.1 on the wheel axis. From frame 4 the Horizontal axis has no set value and no
  // key held, so it falls back by 3 units/s, 0.3 a frame: -1, -0.7, -0.4, -0.1.
  const std::vector<std::string> expected = {
      "W+ H=0.0 P=(0,0)",
      "W H=-1.0 P=(40,30)",
      "W- Space+ H=-1.0 P=(40,30)",         // time 0.25 is due at 0.3 s; the tap's release waits
      "Space- Mouse0+ H=-0.7 P=(50,30)",    // the axis is handed back and eases to rest
      "Mouse0- H=-0.4 P=(50,30) S=-0.1 T=1",
      "H=-0.1 P=(50,30) T=1",
  };
  for (size_t i = 0; i < expected.size(); ++i) {
    engine.Frame(0.1f);
    EXPECT_EQ(Summary(in), expected[i]) << "frame " << i + 1;
    // Finished means that no event is left to apply, not that the input is at rest: in frame 6 the
    // finger is still down and the axis still moving.
    EXPECT_EQ(in.ScriptFinished(), i + 1 >= 5) << "after frame " << i + 1 << " (the last events apply at frame 5)";
  }
}

TEST(InputScript, CountsFramesAndTimeFromWhenItStartsPlaying) {
  rt::Engine engine;
  auto& in = engine.Get<rt::InputSystem>();
  // These frames come before Play so that a script counting from the engine's start would fail:
  // its frame 1 would already be past and its time 0.06 s ahead.
  engine.RunFrames(3, 0.02f);
  in.Play(rt::InputScript::Parse(R"([{"frame": 1, "key": "W", "down": true},
                                     {"time": 1, "key": "Space", "down": true}])",
                                 "late.json"));
  engine.Frame(0.02f);
  EXPECT_TRUE(in.GetKeyDown(rt::Key::W)) << "frame 1 of the script is the first frame after Play";
  // With the frame above this makes 49, or 0.98 s since Play. Fifty additions of 0.02f need not
  // sum to exactly 1, so an event's due time has to be compared with a little tolerance for the
  // next frame to catch it.
  engine.RunFrames(48, 0.02f);
  EXPECT_FALSE(in.GetKey(rt::Key::Space)) << "49 frames of 0.02 s after Play: not yet 1 s";
  engine.Frame(0.02f);
  EXPECT_TRUE(in.GetKeyDown(rt::Key::Space)) << "the 50th frame reaches 1 s despite float round-off";
}

TEST(InputScript, BadScriptsAreRefusedWithOneLine) {
  struct Case {
    std::string text;
    const char* line;
  };
  // A line reads: file, JSON pointer, what was expected, what was found. A wrong value is reported
  // at its own path (/0/frame), a missing one at the event that lacks it (/0). A bare list starts
  // its paths at /0, a list under "events" at /events/0. 1e39 and -1e300 fit a double but not a
  // float, so they pass the JSON parser and are refused as "out of range" by the event's own
  // check; 1e999 does not fit a double and is refused while parsing, at the number itself. Not
  // every misspelling gets a hint: "Spcae" does, "Shfit" does not.
  const Case cases[] = {
      {"3", R"(bad.json: /: expected a list of events or an object with "events", found int 3)"},
      {R"({"evnts": []})", R"(bad.json: /evnts: expected a key of a script (events, comment), found "evnts" (did you mean "events"?))"},
      {R"({"comment": "none"})", R"(bad.json: /: expected a script with "events" (the list of input events), found none)"},
      {R"({"events": {"a": 1}})", R"(bad.json: /events: expected a list of events, found an object)"},
      {R"([{"frame": 1, "key": "W", "down": true}, {"frame": 2, "key": "Spcae", "down": true}])",
       R"(bad.json: /1/key: expected a key name, found "Spcae" (did you mean "Space"?))"},
      {R"({"events": [{"frame": 1, "key": "Shfit", "down": true}]})", R"(bad.json: /events/0/key: expected a key name, found "Shfit")"},
      {R"([{"key": "W", "down": true}])",
       R"(bad.json: /0: expected "frame" (a frame number from 1) or "time" (seconds of game time), found neither)"},
      {R"([{"frame": 1, "time": 2, "key": "W", "down": true}])", R"(bad.json: /0/time: expected either "frame" or "time", found both)"},
      {R"([{"frame": 0, "key": "W", "down": true}])", R"(bad.json: /0/frame: expected a frame number from 1, found int 0)"},
      {R"([{"frame": "2", "key": "W", "down": true}])", R"(bad.json: /0/frame: expected a frame number from 1, found string "2")"},
      {R"([{"frame": 1.5, "key": "W", "down": true}])", R"(bad.json: /0/frame: expected a frame number from 1, found float 1.5)"},
      {R"([{"time": -1, "key": "W", "down": true}])", R"(bad.json: /0/time: expected seconds of game time from 0, found int -1)"},
      {R"([{"frame": 1, "key": "W"}])", R"(bad.json: /0: expected "down" (true to press, false to release), found none)"},
      {R"([{"frame": 1, "key": "W", "down": "yes"}])", R"(bad.json: /0/down: expected bool, found string "yes")"},
      {R"([{"frame": 1, "key": 7, "down": true}])", R"(bad.json: /0/key: expected a key name such as "W", found int 7)"},
      {R"([{"frame": 1, "key": "W", "down": true, "dwn": 1}])",
       R"(bad.json: /0/dwn: expected a key of a key event (frame, time, key, down or comment), found "dwn" (did you mean "down"?))"},
      {R"([{"frame": 1, "key": "W", "down": true, "value": 1}])",
       R"(bad.json: /0/value: expected a key of a key event (frame, time, key, down or comment), found "value" (it belongs to another kind of event))"},
      {R"([{"frame": 1, "key": "W", "axis": "Vertical"}])", R"(bad.json: /0/axis: expected one input per event, found "axis" beside "key")"},
      {R"([{"frame": 1}])",
       R"(bad.json: /0: expected an event with an input (key, axis, pointer, button, scroll or touch), found none)"},
      {R"([{"frame": 1, "axis": "Horiz", "value": 1}])",
       R"(bad.json: /0/axis: expected an axis name (Horizontal, Vertical, Mouse ScrollWheel, Mouse X or Mouse Y), found "Horiz")"},
      {R"([{"frame": 1, "axis": "Vertical", "value": "up"}])", R"(bad.json: /0/value: expected a number or null, found string "up")"},
      {R"([{"frame": 1, "axis": "Vertical", "value": 1e39}])",
       R"(bad.json: /0/value: expected a number or null, found float 1e+39 (out of range))"},
      {R"([{"frame": 1, "pointer": [1]}])", R"(bad.json: /0/pointer: expected [x, y] (two numbers), found an array of 1)"},
      {R"([{"frame": 1, "pointer": [1, -1e300]}])",
       R"(bad.json: /0/pointer: expected [x, y] (two numbers), found an array of 2 (out of range))"},
      {R"([{"frame": 1, "button": 3, "down": true}])", R"(bad.json: /0/button: expected a pointer button (0, 1 or 2), found int 3)"},
      {R"([{"frame": 1, "touch": 0, "down": true}])", R"(bad.json: /0: expected a landing finger's "position" [x, y], found none)"},
      {R"([{"frame": 1, "scroll": true}])", R"(bad.json: /0/scroll: expected notches (a number or [x, y]), found bool true)"},
      {R"(["W"])", R"(bad.json: /0: expected an event (an object), found string "W")"},
      // Numbers too large for a double are refused where they stand, like any wrong value.
      {R"([{"frame": 2e299999999999, "key": "W", "down": true}])",
       R"(bad.json: /0/frame: expected a number, found a number too large (2e299999999999))"},
      {R"({"events": [{"frame": 1, "pointer": [0, -1e999]}]})",
       R"(bad.json: /events/0/pointer/1: expected a number, found a number too large (-1e999))"},
      // Quoted input stays on the line: control characters and line breaks are escaped.
      {"[{\"frame\": 1, \"key\": \"W\\nX\\u0001\\u2028\", \"down\": true}]",
       R"(bad.json: /0/key: expected a key name, found "W\nX\x01\xe2\x80\xa8")"},
      {"[{\"frame\": 1, \"key\": \"W\", \"down\": true, \"a\\tb\": 1}]",
       R"(bad.json: /0/a\tb: expected a key of a key event (frame, time, key, down or comment), found "a\tb")"},
      // Syntax errors give the line and column.
      {"{\"events\": [\n  {\"frame\": 1,}\n]}",
       "bad.json:2:15: syntax error while parsing object key - unexpected '}'; expected string literal"},
  };
  // Each case goes through Parse by itself, and a failed check does not end the loop, so one run
  // shows every message that differs.
  for (const Case& c : cases) {
    try {
      rt::InputScript::Parse(c.text, "bad.json");
      // Reached only when Parse did not throw. An exception of another type is not caught below
      // and fails the whole test.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const rt::InputScriptError& e) {
      // Made a std::string so that the texts are compared; two char pointers would be compared by
      // address.
      EXPECT_EQ(std::string(e.what()), c.line) << "for " << c.text;
    }
  }
}

TEST(InputScript, LoadNamesTheFileInItsErrors) {
  // The process id keeps test runs that go on at the same time out of each other's folder.
  auto folder = std::filesystem::temp_directory_path() / ("wr_input_script_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  auto write = [&](const char* name, const char* text) {
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the path is returned and loaded.
    std::ofstream(folder / name) << text;
    return folder / name;
  };
  auto good = write("good.json", R"({"events": [{"frame": 1, "button": 0, "down": true, "pointer": [1, 2]}]})");
  auto bad = write("bad.json", R"({"events": [{"frame": 1, "key": "Q"}]})");

  // The "pointer" beside a "button" becomes an entry of its own, so one event in the file can give
  // two in the script.
  EXPECT_EQ(rt::InputScript::Load(good).Entries().size(), 2u) << "a click at a place is a move and a press";
  // Two checks in one: the inner catch compares the message, then throws again so that
  // EXPECT_THROW sees the type. Without the rethrow a correct refusal would count as no exception
  // at all.
  EXPECT_THROW(
      {
        try {
          rt::InputScript::Load(bad);
        } catch (const rt::InputScriptError& e) {
          EXPECT_EQ(std::string(e.what()), bad.string() + R"(: /events/0: expected "down" (true to press, false to release), found none)");
          throw;
        }
      },
      rt::InputScriptError);
  // A path that cannot be read as a file has no JSON place to report, so the message goes from the
  // file's path straight to what was expected.
  for (const auto& [path, found] : {std::pair{folder / "missing.json", "no file"}, std::pair{folder, "a folder"}}) {
    try {
      rt::InputScript::Load(path);
      ADD_FAILURE() << path << " loaded";
    } catch (const rt::InputScriptError& e) {
      EXPECT_EQ(std::string(e.what()), path.string() + ": expected an input script file, found " + found);
    }
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
