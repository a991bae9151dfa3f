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
//         {"name": "Graze", "tag": "Idle", "length": 3.0, "speed": 1, "loop": true,
//          "clip": {"neck": [{"time": 0, "rotation": [40, 0, 0]}, {"time": 1, "rotation": [10, 0, 0]}]}}
//       ],
//       "transitions": [
//         {"from": "Graze", "to": "Walk",                          // "from": "Any" for any state
//          "conditions": [{"parameter": "IsWandering", "mode": "if"}],
//          "hasExitTime": false, "exitTime": 1, "duration": 0.2, "offset": 0}
//       ]
//     }],
//     "rig": {"hips": "Hips", "neck": "Hips/Neck", "head": "Hips/Neck/Head"}
//   }
// The rig names the bones of the animated skeleton: each of the human bones below (hips, spine,
// chest, neck, head, leftUpperArm, leftLowerArm, leftHand, the same for the right arm,
// leftUpperLeg, leftLowerLeg, leftFoot, the same for the right leg) may be mapped to a path of
// object names under the animator's object. A state's clip poses those bones: per bone, keys
// of a local rotation (Euler degrees, in the bone's parent frame) at normalised times 0..1 in
// ascending order; between keys the rotation turns evenly, outside them it holds the nearest.
// A clip may only pose bones the rig maps. Without a rig nothing is posed.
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

#include "platform/math/Math.h"

#include <array>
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

// The bones a rig may map, in the order rigs and poses store them.
enum class HumanBone : int {
  Hips, Spine, Chest, Neck, Head,
  LeftUpperArm, LeftLowerArm, LeftHand,
  RightUpperArm, RightLowerArm, RightHand,
  LeftUpperLeg, LeftLowerLeg, LeftFoot,
  RightUpperLeg, RightLowerLeg, RightFoot,
};
inline constexpr int kHumanBoneCount = 17;
// The bone's name in controller files ("leftUpperArm").
std::string_view HumanBoneName(HumanBone bone);

struct AnimatorKey {
  float time = 0;          // normalised time of the clip, 0..1
  Quat rotation{1, 0, 0, 0};  // local rotation of the bone
};

// One bone's keys, in ascending time.
struct AnimatorTrack {
  HumanBone bone = HumanBone::Hips;
  std::vector<AnimatorKey> keys;  // at least one

  // The bone's local rotation at normalised time `t` (held before the first key and after the last).
  Quat Sample(float t) const;
};

struct AnimatorClip {
  std::vector<AnimatorTrack> tracks;  // one per posed bone
};

struct AnimatorState {
  std::string name;
  std::string tag;
  float length = 1;  // s of one clip cycle at speed 1 (> 0)
  float speed = 1;   // playback rate
  bool loop = true;
  std::vector<int> transitions;  // indices into the layer's transitions, file order
  // The transitions with an exit time from any state, then this state's, each in file order:
  // all a frame can fire when the parameters have not changed since none of the others held.
  std::vector<int> timed;
  AnimatorClip clip;             // no tracks: the state poses nothing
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
  // Per human bone, its path under the animator's object; empty: the rig lacks the bone.
  std::array<std::string, kHumanBoneCount> rig;

  int FindParameter(std::string_view parameterName) const;  // -1 when there is none

  // Reads a controller; `file` names it in messages. Throws AnimatorControllerError.
  static std::shared_ptr<const AnimatorController> Parse(std::string_view text, std::string_view file);
};

// The controller `name` from <assets>/animators/NAME.json. Throws AnimatorControllerError.
std::shared_ptr<const AnimatorController> LoadAnimatorController(std::string_view name);

}  // namespace rt
