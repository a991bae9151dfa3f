#include "platform/anim/AnimatorController.h"

#include "platform/scene/AssetRegistry.h"
#include "platform/scene/SceneFile.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <set>

namespace rt {

namespace {

using Json = nlohmann::json;

// Reads one file, collecting the path of the value being read for messages.
class Reader {
 public:
  explicit Reader(std::string_view file) : file_(file) {}

  [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
    throw AnimatorControllerError(file_ + ": " + (where.empty() ? "/" : where) + ": " + what);
  }

  static std::string Found(const Json& v) {
    std::string text = v.dump();
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return std::string(v.type_name()) + " " + text;
  }

  void Keys(const Json& object, const std::string& where, std::initializer_list<const char*> allowed) const {
    if (!object.is_object()) Fail(where, "expected object, found " + Found(object));
    for (const auto& [key, value] : object.items()) {
      bool known = false;
      for (const char* a : allowed) known = known || key == a;
      if (!known) {
        std::string list;
        for (const char* a : allowed) list += std::string(list.empty() ? "" : ", ") + a;
        Fail(where + "/" + key, "unknown key (expected one of " + list + ")");
      }
    }
  }

  std::string String(const Json& object, const std::string& where, const char* key, bool required,
                     std::string fallback = {}) const {
    if (!object.contains(key)) {
      if (required) Fail(where + "/" + key, "missing");
      return fallback;
    }
    const Json& v = object.at(key);
    if (!v.is_string()) Fail(where + "/" + key, "expected string, found " + Found(v));
    return v.get<std::string>();
  }

  float Number(const Json& object, const std::string& where, const char* key, float fallback) const {
    if (!object.contains(key)) return fallback;
    const Json& v = object.at(key);
    if (!v.is_number()) Fail(where + "/" + key, "expected number, found " + Found(v));
    return v.get<float>();
  }

  bool Bool(const Json& object, const std::string& where, const char* key, bool fallback) const {
    if (!object.contains(key)) return fallback;
    const Json& v = object.at(key);
    if (!v.is_boolean()) Fail(where + "/" + key, "expected bool, found " + Found(v));
    return v.get<bool>();
  }

  const Json& Array(const Json& object, const std::string& where, const char* key) const {
    static const Json kEmpty = Json::array();
    if (!object.contains(key)) return kEmpty;
    const Json& v = object.at(key);
    if (!v.is_array()) Fail(where + "/" + key, "expected array, found " + Found(v));
    return v;
  }

 private:
  std::string file_;
};

AnimatorParameter ReadParameter(const Reader& r, const Json& j, const std::string& at) {
  r.Keys(j, at, {"name", "type", "default"});
  AnimatorParameter p;
  p.name = r.String(j, at, "name", true);
  const std::string type = r.String(j, at, "type", true);
  const bool hasDefault = j.contains("default");
  const Json def = hasDefault ? j.at("default") : Json();
  if (type == "bool" || type == "trigger") {
    p.type = type == "bool" ? AnimatorParameterType::Bool : AnimatorParameterType::Trigger;
    if (hasDefault && !def.is_boolean()) r.Fail(at + "/default", "expected bool, found " + Reader::Found(def));
    p.defaultBool = hasDefault && def.get<bool>();
  } else if (type == "int") {
    p.type = AnimatorParameterType::Int;
    if (hasDefault && !def.is_number_integer()) r.Fail(at + "/default", "expected int, found " + Reader::Found(def));
    p.defaultInt = hasDefault ? def.get<int>() : 0;
  } else if (type == "float") {
    p.type = AnimatorParameterType::Float;
    if (hasDefault && !def.is_number()) r.Fail(at + "/default", "expected float, found " + Reader::Found(def));
    p.defaultFloat = hasDefault ? def.get<float>() : 0.0f;
  } else {
    r.Fail(at + "/type", "expected bool, int, float or trigger, found \"" + type + "\"");
  }
  return p;
}

AnimatorCondition ReadCondition(const Reader& r, const Json& j, const std::string& at, const AnimatorController& c) {
  r.Keys(j, at, {"parameter", "mode", "threshold"});
  AnimatorCondition cond;
  const std::string name = r.String(j, at, "parameter", true);
  cond.parameter = c.FindParameter(name);
  if (cond.parameter < 0) r.Fail(at + "/parameter", "no parameter named \"" + name + "\"");
  const AnimatorParameterType type = c.parameters[static_cast<size_t>(cond.parameter)].type;
  const std::string mode = r.String(j, at, "mode", true);
  struct ModeName {
    const char* name;
    AnimatorConditionMode mode;
  };
  static constexpr ModeName kModes[] = {{"if", AnimatorConditionMode::If},           {"ifNot", AnimatorConditionMode::IfNot},
                                        {"greater", AnimatorConditionMode::Greater}, {"less", AnimatorConditionMode::Less},
                                        {"equals", AnimatorConditionMode::Equals},   {"notEqual", AnimatorConditionMode::NotEqual}};
  bool found = false;
  for (const ModeName& m : kModes) {
    if (mode == m.name) {
      cond.mode = m.mode;
      found = true;
    }
  }
  if (!found) r.Fail(at + "/mode", "expected if, ifNot, greater, less, equals or notEqual, found \"" + mode + "\"");
  const bool flag = type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
  const bool fits = flag ? (cond.mode == AnimatorConditionMode::If ||
                            (cond.mode == AnimatorConditionMode::IfNot && type == AnimatorParameterType::Bool))
                         : (cond.mode == AnimatorConditionMode::Greater || cond.mode == AnimatorConditionMode::Less ||
                            (type == AnimatorParameterType::Int && (cond.mode == AnimatorConditionMode::Equals ||
                                                                    cond.mode == AnimatorConditionMode::NotEqual)));
  if (!fits) r.Fail(at + "/mode", "mode \"" + mode + "\" does not apply to the parameter \"" + name + "\"");
  if (!flag && !j.contains("threshold")) r.Fail(at + "/threshold", "missing (the parameter is a number)");
  cond.threshold = r.Number(j, at, "threshold", 0);
  return cond;
}

void ReadLayer(const Reader& r, const Json& j, const std::string& at, AnimatorController& c) {
  r.Keys(j, at, {"name", "weight", "ikPass", "defaultState", "states", "transitions"});
  AnimatorLayer layer;
  layer.name = r.String(j, at, "name", false, "Layer " + std::to_string(c.layers.size()));
  for (const AnimatorLayer& other : c.layers) {
    if (other.name == layer.name) r.Fail(at + "/name", "a second layer named \"" + layer.name + "\"");
  }
  layer.weight = r.Number(j, at, "weight", c.layers.empty() ? 1.0f : 0.0f);
  layer.ikPass = r.Bool(j, at, "ikPass", false);
  const Json& states = r.Array(j, at, "states");
  if (states.empty()) r.Fail(at + "/states", "a layer needs at least one state");
  for (size_t i = 0; i < states.size(); ++i) {
    const std::string sat = at + "/states/" + std::to_string(i);
    r.Keys(states[i], sat, {"name", "tag", "length", "speed", "loop"});
    AnimatorState s;
    s.name = r.String(states[i], sat, "name", true);
    if (s.name == "Any") r.Fail(sat + "/name", "\"Any\" names every state in transitions; choose another name");
    if (layer.FindState(s.name) >= 0) r.Fail(sat + "/name", "a second state named \"" + s.name + "\"");
    s.tag = r.String(states[i], sat, "tag", false);
    s.length = r.Number(states[i], sat, "length", 1);
    if (!(s.length > 0)) r.Fail(sat + "/length", "expected a length above 0 s, found " + std::to_string(s.length));
    s.speed = r.Number(states[i], sat, "speed", 1);
    s.loop = r.Bool(states[i], sat, "loop", true);
    layer.states.push_back(std::move(s));
  }
  const std::string defaultState = r.String(j, at, "defaultState", false, layer.states.front().name);
  layer.defaultState = layer.FindState(defaultState);
  if (layer.defaultState < 0) r.Fail(at + "/defaultState", "no state named \"" + defaultState + "\"");

  const Json& transitions = r.Array(j, at, "transitions");
  for (size_t i = 0; i < transitions.size(); ++i) {
    const std::string tat = at + "/transitions/" + std::to_string(i);
    const Json& tj = transitions[i];
    r.Keys(tj, tat, {"from", "to", "conditions", "hasExitTime", "exitTime", "duration", "offset", "canTransitionToSelf"});
    AnimatorTransition t;
    const std::string from = r.String(tj, tat, "from", true);
    const std::string to = r.String(tj, tat, "to", true);
    t.from = from == "Any" ? AnimatorTransition::kAnyState : layer.FindState(from);
    if (from != "Any" && t.from < 0) r.Fail(tat + "/from", "no state named \"" + from + "\"");
    t.to = layer.FindState(to);
    if (t.to < 0) r.Fail(tat + "/to", "no state named \"" + to + "\"");
    const Json& conditions = r.Array(tj, tat, "conditions");
    for (size_t k = 0; k < conditions.size(); ++k) {
      t.conditions.push_back(ReadCondition(r, conditions[k], tat + "/conditions/" + std::to_string(k), c));
    }
    t.hasExitTime = r.Bool(tj, tat, "hasExitTime", false);
    t.exitTime = r.Number(tj, tat, "exitTime", 1);
    t.duration = r.Number(tj, tat, "duration", 0);
    t.offset = r.Number(tj, tat, "offset", 0);
    t.canTransitionToSelf = r.Bool(tj, tat, "canTransitionToSelf", false);
    if (!t.hasExitTime && t.conditions.empty()) {
      r.Fail(tat, "a transition without exit time needs a condition (it would fire every frame)");
    }
    if (t.duration < 0) r.Fail(tat + "/duration", "expected a duration of 0 s or more");
    const int index = static_cast<int>(layer.transitions.size());
    if (t.from == AnimatorTransition::kAnyState) layer.anyState.push_back(index);
    else layer.states[static_cast<size_t>(t.from)].transitions.push_back(index);
    layer.transitions.push_back(std::move(t));
  }
  c.layers.push_back(std::move(layer));
}

std::shared_ptr<const void> LoadControllerAsset(std::string_view name, std::string& whyNot) {
  try {
    return LoadAnimatorController(name);
  } catch (const std::exception& e) {
    whyNot = e.what();
    return nullptr;
  }
}

[[maybe_unused]] const bool kRegistered = [] {
  AssetRegistry::Register(AnimatorController::kAssetKind, &LoadControllerAsset);
  return true;
}();

}  // namespace

int AnimatorLayer::FindState(std::string_view stateName) const {
  for (size_t i = 0; i < states.size(); ++i) {
    if (states[i].name == stateName) return static_cast<int>(i);
  }
  return -1;
}

int AnimatorController::FindParameter(std::string_view parameterName) const {
  for (size_t i = 0; i < parameters.size(); ++i) {
    if (parameters[i].name == parameterName) return static_cast<int>(i);
  }
  return -1;
}

std::shared_ptr<const AnimatorController> AnimatorController::Parse(std::string_view json, std::string_view file) {
  Json doc;
  try {
    doc = Json::parse(json.begin(), json.end());
  } catch (const Json::parse_error& e) {
    throw AnimatorControllerError(std::string(file) + ": " + e.what());
  }
  Reader r(file);
  r.Keys(doc, "", {"name", "parameters", "layers"});
  auto c = std::make_shared<AnimatorController>();
  c->name = r.String(doc, "", "name", false, std::filesystem::path(file).stem().string());
  const Json& parameters = r.Array(doc, "", "parameters");
  for (size_t i = 0; i < parameters.size(); ++i) {
    const std::string at = "/parameters/" + std::to_string(i);
    AnimatorParameter p = ReadParameter(r, parameters[i], at);
    if (c->FindParameter(p.name) >= 0) r.Fail(at + "/name", "a second parameter named \"" + p.name + "\"");
    c->parameters.push_back(std::move(p));
  }
  const Json& layers = r.Array(doc, "", "layers");
  if (layers.empty()) r.Fail("/layers", "a controller needs at least one layer");
  for (size_t i = 0; i < layers.size(); ++i) ReadLayer(r, layers[i], "/layers/" + std::to_string(i), *c);
  return c;
}

std::shared_ptr<const AnimatorController> LoadAnimatorController(std::string_view name) {
  namespace fs = std::filesystem;
  const fs::path file = AssetFolders::Root() / "animators" / (std::string(name) + ".json");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw AnimatorControllerError("animator controller \"" + std::string(name) + "\": no file " + file.string());
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  return AnimatorController::Parse(text, file.string());
}

}  // namespace rt
