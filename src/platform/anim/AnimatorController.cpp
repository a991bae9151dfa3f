/*
 * Turns the JSON text of an animator controller into a checked, ready-to-run object, or throws
 * AnimatorControllerError naming the file and the path of the first bad value. The order of
 * reading matters: parameters first, then the rig, then the layers, since conditions are resolved
 * to parameter indices and clips may use rigged bones alone. Within a layer the states come before
 * the transitions for the same reason. The result is handed out as shared and const once all
 * checks have passed, and the asset loader turns any exception into a reason and a null result.
 * The small lookups at the end serve this reading and work on the finished object too.
 */
#include "platform/anim/AnimatorController.h"

#include "platform/scene/AssetRegistry.h"
#include "platform/scene/SceneFile.h"

#include "platform/datafile/JsonFile.h"

#include <climits>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <set>

namespace rt {

namespace {

using json::Describe;
using json::Json;
using json::PointerToken;

// Reads one file, collecting the path of the value being read for messages; the first problem
// ends the reading with an AnimatorControllerError.
class Reader {
 public:
  explicit Reader(std::string_view file) : file_(file) {}

  // Being noreturn, it lets callers use a value right after the check that guards it, with no else
  // branch. An empty path means the document root and is shown as "/".
  [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
    throw AnimatorControllerError(FileError{file_, where.empty() ? "/" : where, what, 0, 0}.Line());
  }
  [[noreturn]] void Expected(const std::string& where, const std::string& what, const Json& found,
                             const std::string& detail = {}) const {
    Fail(where, "expected " + what + ", found " + Describe(found) + (detail.empty() ? "" : " (" + detail + ")"));
  }

  // `object` must be an object (a `what`) whose keys are all `allowed`.
  void Keys(const Json& object, const std::string& where, const char* what, std::initializer_list<const char*> allowed) const {
    // This test comes first because the readers below call find() on the same value and rely on it
    // being an object.
    if (!object.is_object()) Expected(where, what, object);
    std::vector<std::string> names(allowed.begin(), allowed.end());
    for (const auto& [key, value] : object.items()) {
      if (std::find(names.begin(), names.end(), key) != names.end()) continue;
      // An unknown key is an error rather than ignored, so a misspelt optional key such as
      // "lenght" can't silently leave the default in force.
      Fail(where + PointerToken(key), "expected a key of " + std::string(what) + " (" + json::ListNames(names) +
                                          "), found " + Quote(key) + json::Suggest(key, names));
    }
  }

  // An absent key gives the fallback or, when required, an error. A key that is present must hold
  // a string, but an empty string passes, so callers that need text have to test for it.
  std::string String(const Json& object, const std::string& where, const char* key, bool required,
                     std::string fallback = {}) const {
    auto it = object.find(key);
    if (it == object.end()) {
      if (required) Fail(where, "expected a \"" + std::string(key) + "\", found none");
      return fallback;
    }
    if (!it->is_string()) Expected(where + "/" + key, "string", *it);
    return it->get<std::string>();
  }

  // The fallback is returned as it stands, without the finiteness test that a value from the file
  // goes through.
  float Number(const Json& object, const std::string& where, const char* key, float fallback) const {
    auto it = object.find(key);
    if (it == object.end()) return fallback;
    return Float(*it, where + "/" + key);
  }

  float Float(const Json& v, const std::string& where) const {
    if (!v.is_number()) Expected(where, "float", v);
    const float f = v.get<float>();
    // A JSON number can exceed the range of float: 1e39 becomes infinity here and is refused, so
    // later range checks need not consider infinities.
    if (!std::isfinite(f)) Expected(where, "float", v, "out of range");
    return f;
  }

  int Int(const Json& v, const std::string& where) const {
    // A number written with a fraction is refused even when it is whole: 2 passes, 2.0 does not.
    if (!v.is_number_integer()) Expected(where, "int", v);
    // Unsigned values are compared as uint64_t because one above the int64_t range would turn
    // negative if read as signed and could slip past the upper bound. 3000000000 fails here
    // against INT_MAX, 2147483647.
    if (v.is_number_unsigned() ? v.get<uint64_t>() > static_cast<uint64_t>(INT_MAX)
                               : v.get<int64_t>() < INT_MIN || v.get<int64_t>() > INT_MAX) {
      Expected(where, "int", v, "out of range");
    }
    return static_cast<int>(v.get<int64_t>());
  }

  bool Bool(const Json& object, const std::string& where, const char* key, bool fallback) const {
    auto it = object.find(key);
    if (it == object.end()) return fallback;
    // Numbers don't stand in for flags: 0 and 1 are refused.
    if (!it->is_boolean()) Expected(where + "/" + key, "bool", *it);
    return it->get<bool>();
  }

  const Json& Array(const Json& object, const std::string& where, const char* key) const {
    // The empty array is static so that the returned reference stays valid after the call.
    // Otherwise the reference points into `object`, which must outlive its use.
    static const Json kEmpty = Json::array();
    auto it = object.find(key);
    if (it == object.end()) return kEmpty;
    if (!it->is_array()) Expected(where + "/" + key, "an array", *it);
    return *it;
  }

 private:
  std::string file_;
};

std::vector<std::string> StateNames(const AnimatorLayer& layer) {
  std::vector<std::string> names;
  for (const AnimatorState& s : layer.states) names.push_back(s.name);
  return names;
}

// The default must match the declared type, and an absent one means false or 0. An int parameter
// with a default of 1.5 is therefore an error, not rounded.
AnimatorParameter ReadParameter(const Reader& r, const Json& j, const std::string& at) {
  r.Keys(j, at, "a parameter", {"name", "type", "default"});
  AnimatorParameter p;
  p.name = r.String(j, at, "name", true);
  const std::string type = r.String(j, at, "type", true);
  auto def = j.find("default");
  const bool hasDefault = def != j.end();
  if (type == "bool" || type == "trigger") {
    p.type = type == "bool" ? AnimatorParameterType::Bool : AnimatorParameterType::Trigger;
    if (hasDefault && !def->is_boolean()) r.Expected(at + "/default", "bool", *def);
    p.defaultBool = hasDefault && def->get<bool>();
  } else if (type == "int") {
    p.type = AnimatorParameterType::Int;
    p.defaultInt = hasDefault ? r.Int(*def, at + "/default") : 0;
  } else if (type == "float") {
    p.type = AnimatorParameterType::Float;
    p.defaultFloat = hasDefault ? r.Float(*def, at + "/default") : 0.0f;
  } else {
    r.Fail(at + "/type", "expected bool, int, float or trigger, found " + Quote(type) +
                             json::Suggest(type, {"bool", "int", "float", "trigger"}));
  }
  return p;
}

// Stores the parameter's index rather than its name, so `c.parameters` must be complete before any
// condition is read and must keep its order afterwards.
AnimatorCondition ReadCondition(const Reader& r, const Json& j, const std::string& at, const AnimatorController& c) {
  r.Keys(j, at, "a condition", {"parameter", "mode", "threshold"});
  AnimatorCondition cond;
  const std::string name = r.String(j, at, "parameter", true);
  cond.parameter = c.FindParameter(name);
  if (cond.parameter < 0) {
    std::vector<std::string> names;
    for (const AnimatorParameter& p : c.parameters) names.push_back(p.name);
    r.Fail(at + "/parameter", "expected a parameter of this controller, found " + Quote(name) + json::Suggest(name, names));
  }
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
  if (!found) {
    std::vector<std::string> names;
    for (const ModeName& m : kModes) names.emplace_back(m.name);
    r.Fail(at + "/mode", "expected if, ifNot, greater, less, equals or notEqual, found " + Quote(mode) + json::Suggest(mode, names));
  }
  const bool flag = type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
  // Which modes fit depends on the type: a bool takes if and ifNot, a trigger just if, an int all
  // four comparisons, a float greater and less. So "equals" is accepted for an int parameter and
  // refused for a float one.
  const bool fits = flag ? (cond.mode == AnimatorConditionMode::If ||
                            (cond.mode == AnimatorConditionMode::IfNot && type == AnimatorParameterType::Bool))
                         : (cond.mode == AnimatorConditionMode::Greater || cond.mode == AnimatorConditionMode::Less ||
                            (type == AnimatorParameterType::Int && (cond.mode == AnimatorConditionMode::Equals ||
                                                                    cond.mode == AnimatorConditionMode::NotEqual)));
  if (!fits) {
    // This wording repeats the rule of `fits` by hand; a change to one needs the same change in
    // the other.
    const char* modes = type == AnimatorParameterType::Bool      ? "if or ifNot"
                        : type == AnimatorParameterType::Trigger ? "if"
                        : type == AnimatorParameterType::Int     ? "greater, less, equals or notEqual"
                                                                 : "greater or less";
    r.Fail(at + "/mode", "expected a mode for the parameter " + Quote(name) + " (" + modes + "), found " + Quote(mode));
  }
  // A bool or trigger condition may omit the threshold and gets 0; if it gives one, the value must
  // still be a number.
  if (!flag && !j.contains("threshold")) r.Fail(at, "expected a \"threshold\" (the parameter is a number), found none");
  cond.threshold = r.Number(j, at, "threshold", 0);
  return cond;
}

std::vector<std::string> BoneNames() {
  std::vector<std::string> names;
  for (int b = 0; b < kHumanBoneCount; ++b) names.emplace_back(HumanBoneName(static_cast<HumanBone>(b)));
  return names;
}

// Matches the exact spelling, case included, and returns the enum value as an int, or -1 when no
// bone has that name.
int FindBone(std::string_view name) {
  for (int b = 0; b < kHumanBoneCount; ++b) {
    if (HumanBoneName(static_cast<HumanBone>(b)) == name) return b;
  }
  return -1;
}

// Stores the paths as text without looking up any object, since reading a controller involves no
// scene. Bones that aren't listed keep an empty path.
void ReadRig(const Reader& r, const Json& j, AnimatorController& c) {
  if (!j.is_object()) r.Expected("/rig", "an object of bone paths", j);
  for (const auto& [key, value] : j.items()) {
    const int bone = FindBone(key);
    if (bone < 0) {
      r.Fail("/rig" + PointerToken(key), "expected a human bone (" + json::ListNames(BoneNames()) + "), found " +
                                           Quote(key) + json::Suggest(key, BoneNames()));
    }
    // An empty path is refused because ReadClip takes an empty entry to mean that the rig lacks
    // the bone.
    if (!value.is_string() || value.get<std::string>().empty()) {
      r.Expected("/rig" + PointerToken(key), "a path of object names", value);
    }
    c.rig[static_cast<size_t>(bone)] = value.get<std::string>();
  }
}

// Needs `c.rig` filled in already: a track for a bone without a path is an error, so a controller
// with no rig can't have any track in its clips.
AnimatorClip ReadClip(const Reader& r, const Json& j, const std::string& at, const AnimatorController& c) {
  if (!j.is_object()) r.Expected(at, "an object of bone tracks", j);
  // Gathered for the error message and its suggestion; the check itself looks at `c.rig`.
  std::vector<std::string> rigged;
  for (int b = 0; b < kHumanBoneCount; ++b) {
    if (!c.rig[static_cast<size_t>(b)].empty()) rigged.emplace_back(HumanBoneName(static_cast<HumanBone>(b)));
  }
  AnimatorClip clip;
  for (const auto& [key, value] : j.items()) {
    const std::string tat = at + PointerToken(key);
    const int bone = FindBone(key);
    if (bone < 0 || c.rig[static_cast<size_t>(bone)].empty()) {
      r.Fail(tat, "expected a bone of the controller's rig (" + (rigged.empty() ? std::string("it has none") : json::ListNames(rigged)) +
                      "), found " + Quote(key) + json::Suggest(key, rigged));
    }
    // At least one key is required because AnimatorTrack::Sample reads the first and last key
    // without testing for an empty track.
    if (!value.is_array() || value.empty()) r.Expected(tat, "an array of keys", value);
    AnimatorTrack track;
    track.bone = static_cast<HumanBone>(bone);
    for (size_t k = 0; k < value.size(); ++k) {
      const std::string kat = tat + "/" + std::to_string(k);
      r.Keys(value[k], kat, "a key", {"time", "rotation"});
      if (!value[k].contains("time")) r.Fail(kat, "expected a \"time\", found none");
      AnimatorKey entry;
      entry.time = r.Number(value[k], kat, "time", 0);
      if (entry.time < 0 || entry.time > 1) r.Expected(kat + "/time", "a normalised time from 0 to 1", value[k]["time"]);
      // Times must rise strictly, as Sample searches them in order and divides by the gap between
      // neighbours. With times 0, 0.5, 0.5 the third key is refused, which rules out a division by
      // zero.
      if (!track.keys.empty() && !(entry.time > track.keys.back().time)) {
        r.Expected(kat + "/time", "a time after the previous key's", value[k]["time"]);
      }
      // A missing rotation becomes a null value, which fails the array test below, so one message
      // covers both absence and a wrong shape. Binding to a const reference keeps that temporary
      // alive for the rest of the loop body.
      const Json& rotation = value[k].contains("rotation") ? value[k]["rotation"] : Json();
      if (!rotation.is_array() || rotation.size() != 3) r.Expected(kat + "/rotation", "Euler angles [x, y, z] in degrees", rotation);
      Vec3 euler;
      for (int a = 0; a < 3; ++a) euler[a] = r.Float(rotation[static_cast<size_t>(a)], kat + "/rotation/" + std::to_string(a));
      // Converted once at load, so that sampling interpolates quaternions and never the angles.
      entry.rotation = Euler(euler);
      track.keys.push_back(entry);
    }
    clip.tracks.push_back(std::move(track));
  }
  return clip;
}

// Builds the layer in a local and appends it to `c` at the end, so during the reading
// c.layers.size() is this layer's own index and the duplicate check sees just the earlier layers.
void ReadLayer(const Reader& r, const Json& j, const std::string& at, AnimatorController& c) {
  r.Keys(j, at, "a layer", {"name", "weight", "ikPass", "defaultState", "states", "transitions"});
  AnimatorLayer layer;
  // An unnamed second layer becomes "Layer 1". The generated name goes through the duplicate check
  // too, so it clashes with an earlier layer given that name explicitly.
  layer.name = r.String(j, at, "name", false, "Layer " + std::to_string(c.layers.size()));
  for (size_t i = 0; i < c.layers.size(); ++i) {
    if (c.layers[i].name == layer.name) {
      r.Fail(at + "/name", "expected a layer name not used before, found " + Quote(layer.name) +
                               " (already the name of /layers/" + std::to_string(i) + ")");
    }
  }
  // The first layer starts at full weight; a later one that states no weight starts at 0 and has
  // no influence until it is given one.
  layer.weight = r.Number(j, at, "weight", c.layers.empty() ? 1.0f : 0.0f);
  layer.ikPass = r.Bool(j, at, "ikPass", false);
  const Json& states = r.Array(j, at, "states");
  // Also guards the use of states.front() for the default state below.
  if (states.empty()) r.Fail(at + "/states", "expected at least one state, found none");
  for (size_t i = 0; i < states.size(); ++i) {
    const std::string sat = at + "/states/" + std::to_string(i);
    r.Keys(states[i], sat, "a state", {"name", "tag", "length", "speed", "loop", "clip"});
    AnimatorState s;
    s.name = r.String(states[i], sat, "name", true);
    // Reserved because a transition's "from" compares with "Any" before looking up states; a state
    // of that name could never be chosen as a source.
    if (s.name == "Any") r.Fail(sat + "/name", "expected a state name other than \"Any\" (it names every state in transitions), found \"Any\"");
    // Searches the states pushed so far, so the index reported is that of the earlier holder of
    // the name.
    if (int same = layer.FindState(s.name); same >= 0) {
      r.Fail(sat + "/name", "expected a state name not used before in this layer, found " + Quote(s.name) +
                                " (already the name of " + at + "/states/" + std::to_string(same) + ")");
    }
    s.tag = r.String(states[i], sat, "tag", false);
    s.length = r.Number(states[i], sat, "length", 1);
    // An absent length reads as 1, so this branch is reached with the key present and the lookup
    // for the message is valid. Zero must be refused because advancing the time divides by the
    // length.
    if (!(s.length > 0)) r.Expected(sat + "/length", "a length above 0 s", states[i]["length"]);
    s.speed = r.Number(states[i], sat, "speed", 1);
    s.loop = r.Bool(states[i], sat, "loop", true);
    if (auto clip = states[i].find("clip"); clip != states[i].end()) s.clip = ReadClip(r, *clip, sat + "/clip", c);
    layer.states.push_back(std::move(s));
  }
  // Without the key, the first state listed is the default. It takes the same lookup as a named
  // one and finds index 0.
  const std::string defaultState = r.String(j, at, "defaultState", false, layer.states.front().name);
  layer.defaultState = layer.FindState(defaultState);
  if (layer.defaultState < 0) {
    r.Fail(at + "/defaultState",
           "expected a state of this layer, found " + Quote(defaultState) + json::Suggest(defaultState, StateNames(layer)));
  }

  const Json& transitions = r.Array(j, at, "transitions");
  for (size_t i = 0; i < transitions.size(); ++i) {
    const std::string tat = at + "/transitions/" + std::to_string(i);
    const Json& tj = transitions[i];
    r.Keys(tj, tat, "a transition",
           {"from", "to", "conditions", "hasExitTime", "exitTime", "duration", "offset", "canTransitionToSelf"});
    AnimatorTransition t;
    const std::string from = r.String(tj, tat, "from", true);
    const std::string to = r.String(tj, tat, "to", true);
    // Resolved after all states are read, so a transition may name any state of its layer,
    // wherever it is listed.
    t.from = from == "Any" ? AnimatorTransition::kAnyState : layer.FindState(from);
    // The name is tested along with the index so that kAnyState isn't mistaken for a failed
    // lookup, whatever its value.
    if (from != "Any" && t.from < 0) {
      r.Fail(tat + "/from", "expected a state of this layer or \"Any\", found " + Quote(from) + json::Suggest(from, StateNames(layer)));
    }
    t.to = layer.FindState(to);
    if (t.to < 0) r.Fail(tat + "/to", "expected a state of this layer, found " + Quote(to) + json::Suggest(to, StateNames(layer)));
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
      r.Fail(tat, "expected a condition or \"hasExitTime\": true (without either it would fire every frame), found neither");
    }
    if (t.duration < 0) r.Expected(tat + "/duration", "a duration of 0 s or more", tj["duration"]);
    // Taken before the push below, so it is the position this transition is about to get. Lists
    // hold indices because growing the vector would invalidate pointers, and appending keeps each
    // list in file order.
    const int index = static_cast<int>(layer.transitions.size());
    if (t.from == AnimatorTransition::kAnyState) layer.anyState.push_back(index);
    else layer.states[static_cast<size_t>(t.from)].transitions.push_back(index);
    layer.transitions.push_back(std::move(t));
  }
  // Done as a second pass because a transition from any state belongs in every state's list, and
  // all must be known first. Any-state entries go in before the state's own, the order in which
  // transitions are tried: with timed transitions 0 from this state and 2 from any, `timed` is {2,
  // 0}.
  for (AnimatorState& state : layer.states) {
    for (const std::vector<int>* from : {&layer.anyState, &state.transitions}) {
      for (int index : *from) {
        if (layer.transitions[static_cast<size_t>(index)].hasExitTime) state.timed.push_back(index);
      }
    }
  }
  c.layers.push_back(std::move(layer));
}

// The boundary where exceptions stop: a missing file, bad JSON or a broken rule all come back as
// null with the message in `whyNot`. The shared pointer to void still destroys the controller as
// its real type.
std::shared_ptr<const void> LoadControllerAsset(std::string_view name, std::string& whyNot) {
  try {
    return LoadAnimatorController(name);
  } catch (const std::exception& e) {
    whyNot = e.what();
    return nullptr;
  }
}

// The variable exists for its initialiser, which registers the loader during static
// initialisation. The order relative to statics in other source files is unspecified.
[[maybe_unused]] const bool kRegistered = [] {
  AssetRegistry::Register(AnimatorController::kAssetKind, &LoadControllerAsset);
  return true;
}();

}  // namespace

std::string_view HumanBoneName(HumanBone bone) {
  // Indexed by the enum's value, so the order here must follow HumanBone exactly. The names are
  // also the keys accepted in "rig" and "clip", so changing a spelling makes existing controller
  // files fail to load.
  static constexpr std::array<std::string_view, kHumanBoneCount> kNames = {
      "hips",          "spine",         "chest",     "neck",         "head",          "leftUpperArm",
      "leftLowerArm",  "leftHand",      "rightUpperArm", "rightLowerArm", "rightHand",  "leftUpperLeg",
      "leftLowerLeg",  "leftFoot",      "rightUpperLeg", "rightLowerLeg", "rightFoot"};
  const auto i = static_cast<size_t>(bone);
  // A negative value cast to size_t becomes huge, so this one comparison catches both ends.
  return i < kNames.size() ? kNames[i] : std::string_view("?");
}

// Needs at least one key, in rising time order, as ReadClip ensures. Times outside the keys hold
// the nearest end; nothing blends from the last key back to the first, so a smooth loop needs
// matching end rotations.
Quat AnimatorTrack::Sample(float t) const {
  if (t <= keys.front().time) return keys.front().rotation;
  for (size_t k = 1; k < keys.size(); ++k) {
    if (t <= keys[k].time) {
      const AnimatorKey& a = keys[k - 1];
      const AnimatorKey& b = keys[k];
      // With keys at 0, 0.5 and 1, t = 0.6 stops at k = 2 and blends by (0.6 − 0.5) / (1 − 0.5) =
      // 0.2, a fifth of the way from the second key to the third.
      return Slerp(a.rotation, b.rotation, (t - a.time) / (b.time - a.time));
    }
  }
  return keys.back().rotation;
}

// An exact, case-sensitive search from the front. ReadLayer also calls it while the list is still
// growing, and it relies on -1 to tell that a name is free.
int AnimatorLayer::FindState(std::string_view stateName) const {
  for (size_t i = 0; i < states.size(); ++i) {
    if (states[i].name == stateName) return static_cast<int>(i);
  }
  return -1;
}

// The index returned is what conditions store, so it stays meaningful as long as `parameters`
// isn't reordered.
int AnimatorController::FindParameter(std::string_view parameterName) const {
  for (size_t i = 0; i < parameters.size(); ++i) {
    if (parameters[i].name == parameterName) return static_cast<int>(i);
  }
  return -1;
}

// Throws on the first problem; the controller under construction is local until the return, so a
// caller never receives a half-read one. `file` is used for messages and the default name and is
// not opened here.
std::shared_ptr<const AnimatorController> AnimatorController::Parse(std::string_view text, std::string_view file) {
  Json doc;
  FileError error;
  if (!json::Parse(text, std::string(file), doc, error)) throw AnimatorControllerError(error.Line());
  Reader r(file);
  r.Keys(doc, "", "a controller", {"name", "parameters", "layers", "rig"});
  auto c = std::make_shared<AnimatorController>();
  // Without a "name", a file "animators/guard.json" gives the name "guard".
  c->name = r.String(doc, "", "name", false, std::filesystem::path(file).stem().string());
  const Json& parameters = r.Array(doc, "", "parameters");
  for (size_t i = 0; i < parameters.size(); ++i) {
    const std::string at = "/parameters/" + std::to_string(i);
    AnimatorParameter p = ReadParameter(r, parameters[i], at);
    if (int same = c->FindParameter(p.name); same >= 0) {
      r.Fail(at + "/name", "expected a parameter name not used before, found " + Quote(p.name) +
                               " (already the name of /parameters/" + std::to_string(same) + ")");
    }
    c->parameters.push_back(std::move(p));
  }
  // Must stay ahead of the layers, whose clips are checked against the rig. Without a "rig" every
  // path stays empty.
  if (auto rig = doc.find("rig"); rig != doc.end()) ReadRig(r, *rig, *c);
  const Json& layers = r.Array(doc, "", "layers");
  if (layers.empty()) r.Fail("/layers", "expected at least one layer, found none");
  for (size_t i = 0; i < layers.size(); ++i) ReadLayer(r, layers[i], "/layers/" + std::to_string(i), *c);
  return c;
}

// The extension is appended to the name, not substituted, so "guard.v2" reads "guard.v2.json". A
// read failure throws the same error type as a parse failure, so callers have one type to catch.
std::shared_ptr<const AnimatorController> LoadAnimatorController(std::string_view name) {
  const std::filesystem::path file = AssetFolders::Root() / "animators" / (std::string(name) + ".json");
  std::string text;
  FileError error;
  if (!json::ReadFile(file, "an animator controller file", text, error)) throw AnimatorControllerError(error.Line());
  return AnimatorController::Parse(text, file.string());
}

}  // namespace rt
