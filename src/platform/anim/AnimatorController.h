#pragma once
// Animator controllers: the state machines that animators run, as shared, immutable data.
//
// A controller is a JSON asset (asset kind "AnimatorController", file
// <assets>/animators/NAME.json) named by Animator fields in scene files:
//   {
//     "name": "Gazelle",
//     "parameters": [
//       {"name": "IsGrazing", "type": "bool", "default": true},   // bool, int, float, trigger
//       {"name": "GrazingState", "type": "int"}
//     ],
//     "layers": [{
//       "name": "Base", "weight": 1, "ikPass": false,
//       "defaultState": "Graze",                                   // else the first state
//       "states": [
//         {"name": "Graze", "tag": "Idle", "length": 3.0, "speed": 1, "loop": true}
//       ],
//       "transitions": [
//         {"from": "Graze", "to": "Walk",                          // "from": "Any" for any state
//          "conditions": [{"parameter": "IsWandering", "mode": "if"}],
//          "hasExitTime": false, "exitTime": 1, "duration": 0.2, "offset": 0}
//       ]
//     }]
//   }
// A state's `length` is the seconds of one cycle of its clip (at speed 1). Condition modes:
// "if" / "ifNot" (bool and trigger parameters; a trigger only with "if"), "greater", "less"
// (int and float, against "threshold"), "equals", "notEqual" (int). A transition with an exit
// time waits until the state's normalised time passes `exitTime` (every cycle when it is
// below 1); without one it needs at least one condition and fires as soon as they hold.
// `duration` (s) is the cross-fade: the source stays the current state until it ends.
// Transitions from "Any" are tried before the current state's own, each list in file order;
// they do not lead back into the state they start from unless "canTransitionToSelf" is true.
// A file with an unknown key, parameter, state or mode, a duplicate name or a wrong value (a
// number too large included) is refused as a whole with one line naming the file, the JSON
// path, what was expected and what was found (see platform/datafile/FileError.h):
//   assets/animators/Deer.json: /layers/0/defaultState: expected a state of this layer, found "Gaze" (did you mean "Graze"?)

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class AnimatorControllerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Bool;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
};

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
  int parameter = 0;  // index into the controller's parameters
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  float threshold = 0;
};

struct AnimatorTransition {
  static constexpr int kAnyState = -1;
  int from = kAnyState;  // state index in the layer, or kAnyState
  int to = 0;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;  // normalised time of the source state
  float duration = 0;  // s of cross-fade
  float offset = 0;    // normalised time the destination starts at
  bool canTransitionToSelf = false;
};

struct AnimatorState {
  std::string name;
  std::string tag;
  float length = 1;  // s of one clip cycle at speed 1 (> 0)
  float speed = 1;   // playback rate
  bool loop = true;
  std::vector<int> transitions;  // indices into the layer's transitions, file order
};

struct AnimatorLayer {
  std::string name;
  float weight = 1;
  bool ikPass = false;  // the animator's object gets OnAnimatorIK(layer) each pass
  int defaultState = 0;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  std::vector<int> anyState;  // indices of the transitions from any state

  int FindState(std::string_view stateName) const;  // -1 when there is none
};

struct AnimatorController {
  static constexpr std::string_view kAssetKind = "AnimatorController";
  std::string name;
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorLayer> layers;  // at least one

  int FindParameter(std::string_view parameterName) const;  // -1 when there is none

  // Reads a controller; `file` names it in messages. Throws AnimatorControllerError.
  static std::shared_ptr<const AnimatorController> Parse(std::string_view text, std::string_view file);
};

// The controller `name` from <assets>/animators/NAME.json. Throws AnimatorControllerError.
std::shared_ptr<const AnimatorController> LoadAnimatorController(std::string_view name);

}  // namespace rt
