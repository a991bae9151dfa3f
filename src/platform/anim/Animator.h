#pragma once
// The animator: runs an animator controller (see AnimatorController.h) for its object.
//
// It holds the controller's parameters (set by game code, read by transitions) and, per
// layer, the current state, its normalised time (cycles played since it was entered: 0.5 is
// half-way through the first cycle) and any cross-fade in progress. The animation system
// advances every enabled animator once a frame in the animation pass, after LateUpdate:
// time moves on by the frame time × `speed` × the state's speed / its length, then at most
// one transition per layer fires (transitions from any state first, then the current
// state's, each in file order; the triggers a transition tests are consumed when it fires).
// Right after, every enabled behaviour on the animator's object receives OnAnimatorIK(layer)
// for each layer whose controller layer has the IK pass on, in component order.
//
// A controller with a rig poses a skeleton (see AnimatorController.h). After the state machine
// has advanced, the pass puts every rigged bone back to the local rotation it had when the rig
// was bound (its rest pose), then lays each layer's state clip over it at the state's
// normalised time (a clip that does not loop holds its end pose past 1; a looping one starts
// over), the base layer in full and each layer above at its weight; during a cross-fade the two states' poses blend
// by the fade's progress. Then come the IK callbacks, and then the IK itself, on the bones
// only, in world space, from the goals, hints and look-at target as they stand (they persist
// until changed):
//   - each goal with a position weight above 0 swings its limb (upper bone, lower bone, end:
//     the arm for a hand, the leg for a foot) so that the end lies that share of the way to
//     the goal's position, the elbow or knee bending towards its hint by the hint's weight;
//     the rotation weight then turns the end bone that share of the way to the goal's rotation;
//   - a look-at weight above 0 turns the chest (by the body weight) and then the head (by the
//     head weight) towards the look-at position, their +z facing it, each turn scaled by the
//     look-at weight and held within 180° × (1 − clamp weight) of where the bone faced.
// A limb whose bones the rig lacks is left alone; without an IK layer no IK is applied. Only
// local rotations are written; bone positions stay as the scene placed them.
// With `poseOnDemand` the pass poses nothing: it keeps what it would pose with (the layers'
// states as the state machine left them, the goals, hints and look-at as the IK callbacks
// left them, and the world frame of the animator's object) and the bones take that pose,
// with the same numbers, when something reads them: a drawing or a fingerprint
// (Engine::Settle), GetBoneTransform, SettlePose(), disabling the animator. It is for
// skeletons that only the picture shows: nothing else may read or write the bones (or hang
// colliders on them), and the IK callbacks must not read them. An animator whose object has
// no parent poses at once.
// Parameter and state names that the controller lacks are refused with a warning, once per
// name. The state infos returned refer to the controller's names: keep them no longer than
// the animator keeps its controller. Main thread only.

#include "platform/anim/AnimatorController.h"
#include "platform/core/Engine.h"

#include <array>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

enum class AvatarIKGoal { LeftFoot, RightFoot, LeftHand, RightHand };
enum class AvatarIKHint { LeftKnee, RightKnee, LeftElbow, RightElbow };

// The state of one layer as a reader sees it.
struct AnimatorStateInfo {
  std::string_view name;  // empty when the animator has no controller
  std::string_view tag;
  float length = 0;          // s of one cycle at speed 1
  float speed = 1;           // the state's playback rate
  float normalizedTime = 0;  // cycles played since the state was entered
  bool loop = true;

  bool IsName(std::string_view stateName) const { return !name.empty() && name == stateName; }
  bool IsTag(std::string_view stateTag) const { return !name.empty() && tag == stateTag; }
};

struct LookAtWeights {
  float weight = 0, body = 0, head = 1, eyes = 0, clamp = 0.5f;  // 0..1 each
};

class Animator : public Behaviour {
  RT_COMPONENT(Animator, Behaviour)
 public:
  static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

  Asset<AnimatorController> controller;
  float speed = 1;            // playback rate of every layer
  bool poseOnDemand = false;  // pose the bones when they are read, not every frame (see above)

  // Parameters by name.
  void SetBool(std::string_view name, bool value);
  void SetInteger(std::string_view name, int value);
  void SetFloat(std::string_view name, float value);
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool GetBool(std::string_view name) const;  // also a trigger's "set and not consumed"
  int GetInteger(std::string_view name) const;
  float GetFloat(std::string_view name) const;
  bool HasParameter(std::string_view name) const;

  // Layers: 0 is the base layer.
  int LayerCount() const;
  int GetLayerIndex(std::string_view layerName) const;  // -1 when there is none
  float GetLayerWeight(int layer) const;
  void SetLayerWeight(int layer, float weight);

  // States. During a cross-fade the current state is the source, the next the destination.
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;  // empty without a cross-fade
  bool IsInTransition(int layer) const;
  // Switches `layer` to `stateName` at once (no cross-fade), at `normalizedTime`; layer -1
  // takes the first layer that has the state; kKeepTime keeps the time when the state is
  // already playing and starts it at 0 otherwise.
  void Play(std::string_view stateName, int layer = -1, float normalizedTime = kKeepTime);
  // Cross-fades `layer` to `stateName` over `durationSeconds`.
  void CrossFade(std::string_view stateName, float durationSeconds, int layer = -1, float normalizedTime = 0);

  // Advances by `deltaTime` (s): what the animation pass does each frame (see above; the IK
  // callbacks are the system's).
  void Advance(float deltaTime);
  // Forgets the run-time state and starts the controller afresh (defaults, default states, the
  // bones back in their rest pose, as a new controller finds them).
  void Rebind();
  // The skeleton passes (see above), in the order the animation system runs them.
  void PoseSkeleton() {
    if (const AnimatorController* c = Bound()) Pose(*c, layers_);
  }
  void SolveIK() {
    if (const AnimatorController* c = Bound()) Solve(*c, reach_);
  }
  // Gives the bones the pose an on-demand pass kept, if they do not have it yet.
  void SettlePose();
  // The object the rig maps to `bone`; null when the rig lacks it or the object is gone.
  Transform* GetBoneTransform(HumanBone bone) const;

  // IK: positions in world space (m), rotations in world space, weights 0..1.
  void SetIKPosition(AvatarIKGoal goal, Vec3 position);
  Vec3 GetIKPosition(AvatarIKGoal goal) const;
  void SetIKRotation(AvatarIKGoal goal, Quat rotation);
  Quat GetIKRotation(AvatarIKGoal goal) const;
  void SetIKPositionWeight(AvatarIKGoal goal, float weight);
  float GetIKPositionWeight(AvatarIKGoal goal) const;
  void SetIKRotationWeight(AvatarIKGoal goal, float weight);
  float GetIKRotationWeight(AvatarIKGoal goal) const;
  void SetIKHintPosition(AvatarIKHint hint, Vec3 position);
  Vec3 GetIKHintPosition(AvatarIKHint hint) const;
  void SetIKHintPositionWeight(AvatarIKHint hint, float weight);
  float GetIKHintPositionWeight(AvatarIKHint hint) const;
  void SetLookAtPosition(Vec3 position);
  Vec3 GetLookAtPosition() const { return reach_.lookAt; }
  void SetLookAtWeight(float weight, float bodyWeight = 0, float headWeight = 1, float eyesWeight = 0,
                       float clampWeight = 0.5f);
  LookAtWeights GetLookAtWeights() const { return reach_.lookAtWeights; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct LayerState {
    int state = 0;
    float time = 0;  // normalised
    int next = -1;   // cross-fade destination, -1 without one
    float nextTime = 0;
    float fadeElapsed = 0, fadeDuration = 0;  // s
    float weight = 1;
    // The state in which, with the parameters as they were at change quietChanges, no
    // transition without an exit time held (-1: none known).
    int quietState = -1;
    uint64_t quietChanges = 0;
  };
  union ParameterValue {
    float f;
    int i;
    bool b;
  };
  struct Goal {
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    float positionWeight = 0, rotationWeight = 0;
  };
  struct Hint {
    Vec3 position{0, 0, 0};
    float weight = 0;
  };
  // What the IK reaches for.
  struct Reach {
    std::array<Goal, 4> goals{};
    std::array<Hint, 4> hints{};
    Vec3 lookAt{0, 0, 0};
    LookAtWeights lookAtWeights{0, 0, 1, 0, 0.5f};
  };
  // An on-demand pass's pose, until the bones take it.
  struct KeptPose {
    bool due = false;
    std::vector<LayerState> layers;
    Reach reach;
    Mat4 frame{1.0f};  // the animator's object's world frame then
    Quat rotation{1, 0, 0, 0};
  };
  friend class AnimationSystem;

  // The controller the run-time state was made for; rebinds when the field changed. Asked
  // several times a frame per animator, so the usual answer stays inline.
  const AnimatorController* Bound() const {
    const AnimatorController* c = controller.get();
    return c == bound_ ? c : Rebound();
  }
  const AnimatorController* Rebound() const;
  int Parameter(std::string_view name, AnimatorParameterType wanted, const char* what) const;
  void Warn(std::string_view name, const std::string& text) const;
  // The value of a parameter about to be written; every write is counted (changes_).
  ParameterValue& Write(int parameter) {
    ++changes_;
    return values_[static_cast<size_t>(parameter)];
  }
  bool Holds(const AnimatorCondition& c) const;
  void Fire(int layerIndex, const AnimatorTransition& t);
  void AdvanceLayer(int layerIndex, float deltaTime);
  AnimatorStateInfo Info(int layerIndex, int state, float time) const;
  void BindRig() const;
  // Lays `state`'s clip at normalised `time` into pose_, blending by `weight`.
  void Layer(const AnimatorLayer& layer, int state, float time, float weight);
  void Pose(const AnimatorController& c, const std::vector<LayerState>& layers);
  void Solve(const AnimatorController& c, const Reach& reach);
  void ReachGoal(AvatarIKGoal goal, const Reach& reach, SiblingFrames& frames);
  void Look(const Reach& reach, SiblingFrames& frames);
  // The on-demand pass, in two halves around the IK callbacks (see AnimationSystem).
  bool PosesOnDemand() const { return poseOnDemand && transform().Parent(); }
  void KeepLayers();
  void KeepReach();

  mutable const AnimatorController* bound_ = nullptr;
  mutable std::vector<ParameterValue> values_;
  uint64_t changes_ = 0;  // parameter writes so far, each one counted (same value or not)
  mutable std::vector<LayerState> layers_;
  mutable std::set<std::string, std::less<>> warned_;
  mutable std::array<Ref<Transform>, kHumanBoneCount> bones_{};
  mutable std::array<Quat, kHumanBoneCount> rest_{};
  mutable bool rigged_ = false;  // some bone of the rig was found when it was bound
  Reach reach_;
  mutable KeptPose kept_;
  std::vector<LayerState> nextLayers_;  // the layers an on-demand pass keeps, until its callbacks are done
};

}  // namespace rt
