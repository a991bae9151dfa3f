#include "platform/input/InputScript.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

namespace rt {
namespace {

using Json = nlohmann::json;

// What a value is, for "found ..." in error lines; long text is cut so the line stays short.
std::string Describe(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return j.get<bool>() ? "true" : "false";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "the number " + j.dump();
    case Json::value_t::string: {
      std::string text = j.dump();
      if (text.size() > 40) text = text.substr(0, 36) + "...\"";
      return "the text " + text;
    }
    case Json::value_t::array: return "a list";
    case Json::value_t::object: return "an object";
    default: return "something that is not a value";
  }
}

std::string FieldPath(const std::string& path, const std::string& name) {
  bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
  });
  return plain ? path + "." + name : path + "[" + Json(name).dump() + "]";
}

std::optional<int64_t> WholeNumber(const Json& j) {
  if (j.is_number_unsigned()) {
    auto v = j.get<uint64_t>();
    if (v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return static_cast<int64_t>(v);
  }
  if (j.is_number_integer()) return j.get<int64_t>();
  return std::nullopt;
}

// Reads one file's events; the first problem ends the reading with an InputScriptError.
class Reader {
 public:
  Reader(std::string_view fileName, std::vector<InputScript::Entry>& out) : file_(fileName), out_(out) {}

  [[noreturn]] void Fail(const std::string& path, const std::string& problem) const {
    throw InputScriptError(file_ + ": " + path + ": " + problem);
  }

  void Root(const Json& root) {
    if (root.is_array()) return Events(root, "$");
    if (!root.is_object()) {
      Fail("$", "expected a list of events or an object with \"events\", found " + Describe(root));
    }
    for (const auto& [name, value] : root.items()) {
      if (name != "events" && name != "comment") {
        Fail(FieldPath("$", name), "unknown field (a script has \"events\" and may have a \"comment\")");
      }
    }
    if (!root.contains("events")) Fail("$", "missing \"events\", the list of input events");
    const Json& events = root["events"];
    if (!events.is_array()) Fail("$.events", "expected a list of events, found " + Describe(events));
    Events(events, "$.events");
  }

 private:
  enum class Input { None, Key, Axis, Pointer, Button, Scroll, Touch };

  static constexpr std::array<std::string_view, 6> kInputFields = {"key", "axis", "pointer", "button", "scroll", "touch"};

  void Events(const Json& list, const std::string& path) {
    for (size_t i = 0; i < list.size(); ++i) Event(list[i], path + "[" + std::to_string(i) + "]");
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
  static bool Belongs(Input input, std::string_view field) {
    switch (input) {
      case Input::Key: return field == "key" || field == "down";
      case Input::Axis: return field == "axis" || field == "value";
      case Input::Pointer: return field == "pointer";
      case Input::Button: return field == "button" || field == "down" || field == "pointer";
      case Input::Scroll: return field == "scroll";
      case Input::Touch: return field == "touch" || field == "down" || field == "position";
      default: return false;
    }
  }

  void Event(const Json& e, const std::string& path) {
    if (!e.is_object()) Fail(path, "expected an event object, found " + Describe(e));

    // Which input this event is: one per event, except that a button may bring the pointer.
    Input input = Input::None;
    std::string first;
    for (std::string_view field : kInputFields) {
      if (!e.contains(field)) continue;
      Input found = field == "key"      ? Input::Key
                    : field == "axis"   ? Input::Axis
                    : field == "pointer" ? Input::Pointer
                    : field == "button" ? Input::Button
                    : field == "scroll" ? Input::Scroll
                                        : Input::Touch;
      if (input == Input::None) {
        input = found;
        first = field;
      } else if (input == Input::Pointer && found == Input::Button) {
        input = Input::Button;
      } else if (!(input == Input::Button && found == Input::Pointer)) {
        Fail(path, "has both \"" + first + "\" and \"" + std::string(field) + "\"; give one input per event");
      }
    }
    if (input == Input::None) {
      Fail(path, "no input: give one of \"key\", \"axis\", \"pointer\", \"button\", \"scroll\", \"touch\"");
    }
    for (const auto& [name, value] : e.items()) {
      if (name == "frame" || name == "time" || name == "comment" || Belongs(input, name)) continue;
      bool known = name == "down" || name == "value" || name == "position";
      Fail(FieldPath(path, name), known ? std::string("does not belong in a ") + InputName(input) + " event"
                                        : std::string("unknown field"));
    }

    InputScript::Entry when = When(e, path);
    auto add = [&](const InputEvent& event) {
      InputScript::Entry entry = when;
      entry.event = event;
      out_.push_back(entry);
    };

    switch (input) {
      case Input::Key: {
        const Json& name = e["key"];
        if (!name.is_string()) Fail(path + ".key", "expected a key name such as \"W\", found " + Describe(name));
        auto key = FindKey(name.get<std::string>());
        if (!key) Fail(path + ".key", "unknown key name " + name.dump());
        add(InputEvent::KeyChange(*key, Down(e, path, true).value()));
        break;
      }
      case Input::Axis: {
        const Json& name = e["axis"];
        if (!name.is_string()) Fail(path + ".axis", "expected an axis name such as \"Horizontal\", found " + Describe(name));
        auto axis = FindAxis(name.get<std::string>());
        if (!axis) {
          Fail(path + ".axis", "unknown axis name " + name.dump() +
                                   " (the axes are Horizontal, Vertical, Mouse ScrollWheel, Mouse X, Mouse Y)");
        }
        if (!e.contains("value")) Fail(path, "missing \"value\" (a number, or null to hand the axis back to its keys)");
        const Json& value = e["value"];
        if (value.is_null()) {
          add(InputEvent::AxisCleared(*axis));
        } else if (value.is_number()) {
          add(InputEvent::AxisValue(*axis, value.get<float>()));
        } else {
          Fail(path + ".value", "expected a number or null, found " + Describe(value));
        }
        break;
      }
      case Input::Pointer:
        add(InputEvent::Pointer(InputEvent::Kind::PointerTo, Point(e["pointer"], path + ".pointer")));
        break;
      case Input::Button: {
        std::optional<int64_t> button = WholeNumber(e["button"]);
        if (!button || *button < 0 || *button >= kPointerButtonCount) {
          Fail(path + ".button", "expected a pointer button 0, 1 or 2, found " + Describe(e["button"]));
        }
        bool down = Down(e, path, true).value();
        if (e.contains("pointer")) {
          add(InputEvent::Pointer(InputEvent::Kind::PointerTo, Point(e["pointer"], path + ".pointer")));
        }
        add(InputEvent::KeyChange(PointerButtonKey(static_cast<int>(*button)), down));
        break;
      }
      case Input::Scroll: {
        const Json& scroll = e["scroll"];
        Vec2 notches = scroll.is_number() ? Vec2{0, scroll.get<float>()} : Point(scroll, path + ".scroll");
        add(InputEvent::Pointer(InputEvent::Kind::Scroll, notches));
        break;
      }
      case Input::Touch: {
        std::optional<int64_t> id = WholeNumber(e["touch"]);
        if (!id || *id < 0 || *id > std::numeric_limits<int>::max()) {
          Fail(path + ".touch", "expected a finger id (a whole number from 0), found " + Describe(e["touch"]));
        }
        int finger = static_cast<int>(*id);
        std::optional<bool> down = Down(e, path, false);
        bool hasPosition = e.contains("position");
        Vec2 position = hasPosition ? Point(e["position"], path + ".position") : Vec2{0, 0};
        if (down == true) {
          if (!hasPosition) Fail(path, "missing \"position\" [x, y] of the finger that lands");
          add(InputEvent::Finger(InputEvent::Kind::TouchDown, finger, position));
        } else {
          if (!down && !hasPosition) Fail(path, "nothing to do: give \"down\" or a \"position\" to move to");
          if (hasPosition) add(InputEvent::Finger(InputEvent::Kind::TouchMove, finger, position));
          if (down == false) add(InputEvent::Finger(InputEvent::Kind::TouchUp, finger));
        }
        break;
      }
      case Input::None: break;
    }
  }

  InputScript::Entry When(const Json& e, const std::string& path) const {
    bool hasFrame = e.contains("frame"), hasTime = e.contains("time");
    if (hasFrame && hasTime) Fail(path, "has both \"frame\" and \"time\"; give one of them");
    if (!hasFrame && !hasTime) Fail(path, "missing \"frame\" (a frame number from 1) or \"time\" (seconds of game time)");
    InputScript::Entry entry;
    if (hasFrame) {
      std::optional<int64_t> frame = WholeNumber(e["frame"]);
      if (!frame || *frame < 1) Fail(path + ".frame", "expected a frame number from 1, found " + Describe(e["frame"]));
      entry.frame = *frame;
    } else {
      const Json& time = e["time"];
      if (!time.is_number() || time.get<double>() < 0) {
        Fail(path + ".time", "expected seconds of game time from 0, found " + Describe(time));
      }
      entry.time = time.get<double>();
    }
    return entry;
  }

  // "down" of a key, button or finger; nullopt when absent and not required.
  std::optional<bool> Down(const Json& e, const std::string& path, bool required) const {
    if (!e.contains("down")) {
      if (required) Fail(path, "missing \"down\" (true to press, false to release)");
      return std::nullopt;
    }
    const Json& down = e["down"];
    if (!down.is_boolean()) Fail(path + ".down", "expected true or false, found " + Describe(down));
    return down.get<bool>();
  }

  Vec2 Point(const Json& j, const std::string& path) const {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) {
      std::string found = !j.is_array()     ? Describe(j)
                          : j.size() != 2 ? "a list of " + std::to_string(j.size()) + " values"
                                          : "a list that is not two numbers";
      Fail(path, "expected [x, y], two numbers, found " + found);
    }
    return {j[0].get<float>(), j[1].get<float>()};
  }

  std::string file_;
  std::vector<InputScript::Entry>& out_;
};

}  // namespace

InputScript InputScript::Parse(std::string_view text, std::string_view fileName) {
  InputScript script;
  script.fileName_ = std::string(fileName);
  Reader reader(fileName, script.entries_);
  Json root;
  try {
    root = Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& error) {
    // The library's message starts with its own tag in brackets; the rest says where.
    std::string what = error.what();
    size_t tagEnd = what.find("] ");
    reader.Fail("$", "not valid JSON: " + (tagEnd == std::string::npos ? what : what.substr(tagEnd + 2)));
  }
  reader.Root(root);
  return script;
}

InputScript InputScript::Load(const std::filesystem::path& path) {
  std::string name = path.string();
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) throw InputScriptError(name + ": $: no such file");
  if (std::filesystem::is_directory(path, ec)) throw InputScriptError(name + ": $: is a folder, not a script file");
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) throw InputScriptError(name + ": $: cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), name);
}

InputScript& InputScript::AtFrame(int64_t frame, const InputEvent& event) {
  entries_.push_back({frame < 1 ? 1 : frame, -1, event});
  return *this;
}

InputScript& InputScript::AtTime(double seconds, const InputEvent& event) {
  entries_.push_back({0, seconds < 0 ? 0 : seconds, event});
  return *this;
}

}  // namespace rt
