/*
 * Turns JSON text into a list of timed input events, or stops at the first mistake with a one-line
 * error. Load reads a file and hands its text to Parse; Parse builds the JSON tree and lets a
 * Reader walk it, appending entries to the script in file order. For one event the Reader settles
 * the input kind, then the allowed fields, then the due frame or time, and last the input's own
 * values. AtFrame and AtTime append entries without any JSON.
 */
#include "platform/input/InputScript.h"

#include "platform/datafile/JsonFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace rt {
namespace {

using json::Describe;
using json::Json;
using json::PointerToken;

// Gives a value only when the JSON number is held as an integer, so 2.5 yields nullopt, as does a
// string.
std::optional<int64_t> WholeNumber(const Json& j) {
  // Asked first because is_number_integer is also true for unsigned values; in the other order a
  // number above the int64_t maximum would skip the range test.
  if (j.is_number_unsigned()) {
    auto v = j.get<uint64_t>();
    if (v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return static_cast<int64_t>(v);
  }
  if (j.is_number_integer()) return j.get<int64_t>();
  return std::nullopt;
}

// A number that fits a float, or nullopt.
std::optional<float> FloatNumber(const Json& j) {
  if (!j.is_number()) return std::nullopt;
  // A number such as 1e300 has no finite float, so the test below turns it away.
  const float f = j.get<float>();
  if (!std::isfinite(f)) return std::nullopt;
  return f;
}

std::vector<std::string> KeyNames() {
  std::vector<std::string> names;
  for (size_t i = 1; i < kKeyCount; ++i) names.emplace_back(KeyName(static_cast<Key>(i)));
  return names;
}

std::vector<std::string> AxisNames() {
  std::vector<std::string> names;
  for (size_t i = 0; i < kAxisCount; ++i) names.emplace_back(AxisName(static_cast<Axis>(i)));
  return names;
}

// Reads one file's events; the first problem ends the reading with an InputScriptError.
class Reader {
 public:
  Reader(std::string_view fileName, std::vector<InputScript::Entry>& out) : file_(fileName), out_(out) {}

  // An empty path means the document's root and is shown as "/". Since this never returns, callers
  // may use a checked optional or iterator right after the call without an else branch.
  [[noreturn]] void Fail(const std::string& path, const std::string& problem) const {
    throw InputScriptError(FileError{file_, path.empty() ? "/" : path, problem, 0, 0}.Line());
  }
  [[noreturn]] void Expected(const std::string& path, const std::string& what, const Json& found,
                             const std::string& detail = {}) const {
    Fail(path, "expected " + what + ", found " + Describe(found) + (detail.empty() ? "" : " (" + detail + ")"));
  }

  // A bare list gets the empty path and the wrapped form "/events", so the fourth event is
  // reported as /3 in one and /events/3 in the other. Unknown keys are refused before "events" is
  // looked up, so a misspelt "event" is reported as an unknown key and not as a missing list.
  void Root(const Json& root) {
    if (root.is_array()) return Events(root, "");
    if (!root.is_object()) Expected("/", "a list of events or an object with \"events\"", root);
    for (const auto& [name, value] : root.items()) {
      if (name != "events" && name != "comment") {
        Fail(PointerToken(name),
             "expected a key of a script (events, comment), found " + Quote(name) + json::Suggest(name, {"events", "comment"}));
      }
    }
    auto events = root.find("events");
    if (events == root.end()) Fail("/", "expected a script with \"events\" (the list of input events), found none");
    if (!events->is_array()) Expected("/events", "a list of events", *events);
    Events(*events, "/events");
  }

 private:
  enum class Input { None, Key, Axis, Pointer, Button, Scroll, Touch };

  // The order matters to Event: "pointer" stands before "button", so an event with both is first
  // taken for a pointer move and then turned into a button event.
  static constexpr std::array<std::string_view, 6> kInputFields = {"key", "axis", "pointer", "button", "scroll", "touch"};

  void Events(const Json& list, const std::string& path) {
    for (size_t i = 0; i < list.size(); ++i) Event(list[i], path + "/" + std::to_string(i));
  }

  static const char* InputName(Input input) {
    switch (input) {
      case Input::Key: return "key";
      case Input::Axis: return "axis";
      case Input::Pointer: return "pointer";
      case Input::Button: return "button";
      case Input::Scroll: return "scroll";
      case Input::Touch: return "touch";
      default: return "";
    }
  }

  // Which fields each kind of event may carry besides its timing and a comment.
  static std::vector<std::string> Fields(Input input) {
    switch (input) {
      case Input::Key: return {"key", "down"};
      case Input::Axis: return {"axis", "value"};
      case Input::Pointer: return {"pointer"};
      case Input::Button: return {"button", "down", "pointer"};
      case Input::Scroll: return {"scroll"};
      case Input::Touch: return {"touch", "down", "position"};
      default: return {};
    }
  }

  // The event's member `name`; present (the caller has checked).
  static const Json& Member(const Json& e, std::string_view name) { return *e.find(name); }

  // One JSON object may append two entries: a button with a pointer, or a lifted finger with a
  // position. Both share the same due frame or time, and their order in the list is the order in
  // which they apply.
  void Event(const Json& e, const std::string& path) {
    if (!e.is_object()) Expected(path, "an event (an object)", e);

    // Which input this event is: one per event, except that a button may bring the pointer.
    Input input = Input::None;
    std::string first;
    for (std::string_view field : kInputFields) {
      if (!e.contains(field)) continue;
      Input found = field == "key"       ? Input::Key
                    : field == "axis"    ? Input::Axis
                    : field == "pointer" ? Input::Pointer
                    : field == "button"  ? Input::Button
                    : field == "scroll"  ? Input::Scroll
                                         : Input::Touch;
      if (input == Input::None) {
        input = found;
        first = field;
      } else if (input == Input::Pointer && found == Input::Button) {
        // The one permitted pair. {"button": 0, "pointer": [5, 5]} arrives here with `input` at
        // Pointer; a further "scroll" would then fail beside it.
        input = Input::Button;
      } else if (!(input == Input::Button && found == Input::Pointer)) {
        Fail(path + PointerToken(field),
             "expected one input per event, found \"" + std::string(field) + "\" beside \"" + first + "\"");
      }
    }
    if (input == Input::None) {
      Fail(path, "expected an event with an input (key, axis, pointer, button, scroll or touch), found none");
    }
    // Built for the input found, so the same list serves the test, the message and the spelling
    // hint. A "value" in a key event is refused here with a note that it belongs to another kind,
    // where a spelling hint would mislead.
    std::vector<std::string> allowed = {"frame", "time"};
    for (std::string& field : Fields(input)) allowed.push_back(std::move(field));
    allowed.emplace_back("comment");
    for (const auto& [name, value] : e.items()) {
      if (std::find(allowed.begin(), allowed.end(), name) != allowed.end()) continue;
      const bool belongsElsewhere = name == "down" || name == "value" || name == "position";
      Fail(path + PointerToken(name), std::string("expected a key of a ") + InputName(input) + " event (" +
                                          json::ListNames(allowed) + "), found " + Quote(name) +
                                          (belongsElsewhere ? " (it belongs to another kind of event)"
                                                            : json::Suggest(name, allowed)));
    }

    InputScript::Entry when = When(e, path);
    auto add = [&](const InputEvent& event) {
      InputScript::Entry entry = when;
      entry.event = event;
      out_.push_back(entry);
    };

    switch (input) {
      case Input::Key: {
        const Json& name = Member(e, "key");
        if (!name.is_string()) Expected(path + "/key", "a key name such as \"W\"", name);
        const std::string& text = name.get_ref<const std::string&>();
        auto key = FindKey(text);
        if (!key) Fail(path + "/key", "expected a key name, found " + Quote(text) + json::Suggest(text, KeyNames()));
        add(InputEvent::KeyChange(*key, Down(e, path, true).value()));
        break;
      }
      case Input::Axis: {
        const Json& name = Member(e, "axis");
        if (!name.is_string()) Expected(path + "/axis", "an axis name such as \"Horizontal\"", name);
        const std::string& text = name.get_ref<const std::string&>();
        auto axis = FindAxis(text);
        if (!axis) {
          Fail(path + "/axis", "expected an axis name (" + json::ListNames(AxisNames()) + "), found " + Quote(text) +
                                   json::Suggest(text, AxisNames()));
        }
        // Absence must be told apart from null, which is a valid request to clear the override, so
        // the member is looked up before its type is tested.
        auto value = e.find("value");
        if (value == e.end()) {
          Fail(path, "expected an axis event with a \"value\" (a number, or null to hand the axis back to its keys), found none");
        }
        if (value->is_null()) {
          add(InputEvent::AxisCleared(*axis));
        } else if (auto v = FloatNumber(*value)) {
          add(InputEvent::AxisValue(*axis, *v));
        } else {
          Expected(path + "/value", "a number or null", *value, value->is_number() ? "out of range" : "");
        }
        break;
      }
      case Input::Pointer:
        add(InputEvent::Pointer(InputEvent::Kind::PointerTo, Point(Member(e, "pointer"), path + "/pointer")));
        break;
      case Input::Button: {
        const Json& buttonValue = Member(e, "button");
        std::optional<int64_t> button = WholeNumber(buttonValue);
        if (!button || *button < 0 || *button >= kPointerButtonCount) {
          Expected(path + "/button", "a pointer button (0, 1 or 2)", buttonValue);
        }
        bool down = Down(e, path, true).value();
        if (e.contains("pointer")) {
          // The move goes in ahead of the button change, so the click happens at the new position.
          add(InputEvent::Pointer(InputEvent::Kind::PointerTo, Point(Member(e, "pointer"), path + "/pointer")));
        }
        add(InputEvent::KeyChange(PointerButtonKey(static_cast<int>(*button)), down));
        break;
      }
      case Input::Scroll: {
        const Json& scroll = Member(e, "scroll");
        Vec2 notches{0, 0};
        if (scroll.is_number()) {
          auto v = FloatNumber(scroll);
          if (!v) Expected(path + "/scroll", "notches (a number or [x, y])", scroll, "out of range");
          notches = {0, *v};
        } else if (scroll.is_array()) {
          notches = Point(scroll, path + "/scroll");
        } else {
          Expected(path + "/scroll", "notches (a number or [x, y])", scroll);
        }
        add(InputEvent::Pointer(InputEvent::Kind::Scroll, notches));
        break;
      }
      case Input::Touch: {
        const Json& touch = Member(e, "touch");
        std::optional<int64_t> id = WholeNumber(touch);
        if (!id || *id < 0 || *id > std::numeric_limits<int>::max()) {
          Expected(path + "/touch", "a finger id (a whole number from 0)", touch);
        }
        int finger = static_cast<int>(*id);
        // Not required here: an absent "down" means a move. The optional has three states, and
        // comparing it with true or false gives false when it is empty, so `down == false` below
        // means an explicit lift.
        std::optional<bool> down = Down(e, path, false);
        bool hasPosition = e.contains("position");
        Vec2 position = hasPosition ? Point(Member(e, "position"), path + "/position") : Vec2{0, 0};
        if (down == true) {
          if (!hasPosition) Fail(path, "expected a landing finger's \"position\" [x, y], found none");
          add(InputEvent::Finger(InputEvent::Kind::TouchDown, finger, position));
        } else {
          if (!down && !hasPosition) {
            Fail(path, "expected a touch event with \"down\" or a \"position\" to move to, found neither");
          }
          // A lift with a position becomes two entries: {"touch": 0, "down": false, "position":
          // [5, 5]} moves finger 0 to (5, 5) and then lifts it. Reversed, the move would reach a
          // finger already ended and be lost.
          if (hasPosition) add(InputEvent::Finger(InputEvent::Kind::TouchMove, finger, position));
          if (down == false) add(InputEvent::Finger(InputEvent::Kind::TouchUp, finger));
        }
        break;
      }
      case Input::None: break;
    }
  }

  // Fills exactly one of the entry's two timings and leaves the other at its default, frame 0 or
  // time -1; InputSystem::Play tells the kinds apart by frame > 0.
  InputScript::Entry When(const Json& e, const std::string& path) const {
    auto frame = e.find("frame"), time = e.find("time");
    if (frame != e.end() && time != e.end()) Fail(path + "/time", "expected either \"frame\" or \"time\", found both");
    if (frame == e.end() && time == e.end()) {
      Fail(path, "expected \"frame\" (a frame number from 1) or \"time\" (seconds of game time), found neither");
    }
    InputScript::Entry entry;
    if (frame != e.end()) {
      std::optional<int64_t> number = WholeNumber(*frame);
      if (!number || *number < 1) Expected(path + "/frame", "a frame number from 1", *frame);
      entry.frame = *number;
    } else {
      // The negated >= would refuse a NaN too, and is_number comes first because get<double>
      // throws on a string.
      if (!time->is_number() || !(time->get<double>() >= 0)) {
        Expected(path + "/time", "seconds of game time from 0", *time);
      }
      entry.time = time->get<double>();
    }
    return entry;
  }

  // "down" of a key, button or finger; nullopt when absent and not required.
  std::optional<bool> Down(const Json& e, const std::string& path, bool required) const {
    auto down = e.find("down");
    if (down == e.end()) {
      if (required) Fail(path, "expected \"down\" (true to press, false to release), found none");
      return std::nullopt;
    }
    if (!down->is_boolean()) Expected(path + "/down", "bool", *down);
    return down->get<bool>();
  }

  Vec2 Point(const Json& j, const std::string& path) const {
    std::optional<float> x, y;
    if (j.is_array() && j.size() == 2) x = FloatNumber(j[0]), y = FloatNumber(j[1]);
    if (!x || !y) {
      // [1e300, 0] gets the range note; [1, "a"] or [1, 2, 3] gets only the expected form.
      const bool outOfRange = j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number();
      Expected(path, "[x, y] (two numbers)", j, outOfRange ? "out of range" : "");
    }
    return {*x, *y};
  }

  std::string file_;
  std::vector<InputScript::Entry>& out_;
};

}  // namespace

// Either a complete script comes back or an exception leaves; entries gathered before the failing
// event vanish with the local `script`.
InputScript InputScript::Parse(std::string_view text, std::string_view fileName) {
  InputScript script;
  script.fileName_ = std::string(fileName);
  Json root;
  FileError error;
  if (!json::Parse(text, script.fileName_, root, error)) throw InputScriptError(error.Line());
  Reader(fileName, script.entries_).Root(root);
  return script;
}

InputScript InputScript::Load(const std::filesystem::path& path) {
  std::string text;
  FileError error;
  if (!json::ReadFile(path, "an input script file", text, error)) throw InputScriptError(error.Line());
  return Parse(text, path.string());
}

// Raises a frame below 1 to 1, because 0 marks a timed entry: AtFrame(0, e) is due at frame 1.
// Returns the script so that calls can be chained.
InputScript& InputScript::AtFrame(int64_t frame, const InputEvent& event) {
  entries_.push_back({frame < 1 ? 1 : frame, -1, event});
  return *this;
}

// Frame 0 marks the entry as timed. A negative time is raised to 0, so AtTime(-2, e) is due at
// time 0. Calls need not come in time order, since Play sorts.
InputScript& InputScript::AtTime(double seconds, const InputEvent& event) {
  entries_.push_back({0, seconds < 0 ? 0 : seconds, event});
  return *this;
}

}  // namespace rt
