/*
 * Runs a controller's layered state machines over a skeleton: parameters let transitions fire,
 * states sample clips into bone rotations, and IK then bends the limbs and turns the head. Values,
 * layer states and bones are indexed in the order of the bound controller, so the calls that use
 * them go through Bound first. In each pass the animation system calls Advance; an animator posing
 * on demand then has its layers copied by KeepLayers and, after the IK callbacks, its targets by
 * KeepReach. SettlePose turns those copies into bone rotations when the bones are about to be
 * read.
 */
#include "platform/anim/Animator.h"

#include "platform/anim/AnimationSystem.h"
#include "platform/anim/IKSolver.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/datafile/Quote.h"

#include <algorithm>
#include <cmath>

namespace rt {

RT_REGISTER(Animator) {
  RT_FIELD(controller);
  RT_FIELD(speed);
  RT_FIELD(poseOnDemand);
}

namespace {

const char* TypeName(AnimatorParameterType t) {
  switch (t) {
    case AnimatorParameterType::Float:
      return "float";
    case AnimatorParameterType::Int:
      return "int";
    case AnimatorParameterType::Bool:
      return "bool";
    case AnimatorParameterType::Trigger:
      return "trigger";
  }
  return "?";
}

// The enum value itself is the index, with no range check, so the order of the enumerators fixes
// the order of the stored goals and hints.
size_t Index(AvatarIKGoal g) { return static_cast<size_t>(g); }
size_t Index(AvatarIKHint h) { return static_cast<size_t>(h); }

}  // namespace

// Binding at this point records the bones' rest rotations before the first pass can pose them.
void Animator::Awake() { Bound(); }

void Animator::OnEnable() { Engine::Current().Get<AnimationSystem>().Add(*this); }

void Animator::OnDisable() {
  // Whoever reads the bones from now on sees the pose of the last pass.
  SettlePose();
  // Once removed, the animator is out of reach of the system's Settle, so the kept pose is applied
  // first. Find can give null, unlike the Get of OnEnable, and then there is nothing to leave.
  if (auto* system = Engine::Current().Find<AnimationSystem>()) system->Remove(*this);
}

// Rebuilds all that depends on the controller: values and layer states in the controller's own
// order, so that one index serves both sides, then the bones. Returns null when no controller is
// set.
const AnimatorController* Animator::Rebound() const {
  const AnimatorController* c = controller.get();
  // The bones go back to their rest pose, which a new binding starts from (so a pose kept
  // for the old binding has nothing left to show).
  kept_.due = false;
  for (size_t b = 0; b < bones_.size(); ++b) {
    if (Transform* bone = bones_[b].Get()) bone->SetLocalRotation(rest_[b]);
    bones_[b].Reset();
  }
  bound_ = c;
  // BindRig only ever turns this on, so a rig bound earlier must not leave it set.
  rigged_ = false;
  values_.clear();
  layers_.clear();
  // Without a controller the layer list stays empty, so the range checks of the layer calls turn
  // down every index.
  if (!c) return nullptr;
  for (const AnimatorParameter& p : c->parameters) {
    ParameterValue v{};
    switch (p.type) {
      case AnimatorParameterType::Float:
        v.f = p.defaultFloat;
        break;
      case AnimatorParameterType::Int:
        v.i = p.defaultInt;
        break;
      // A trigger is stored as a bool; what sets it apart is that Fire clears it.
      case AnimatorParameterType::Bool:
      case AnimatorParameterType::Trigger:
        v.b = p.defaultBool;
        break;
    }
    values_.push_back(v);
  }
  for (const AnimatorLayer& l : c->layers) {
    LayerState s;
    s.state = l.defaultState;
    s.weight = l.weight;
    layers_.push_back(s);
  }
  BindRig();
  return c;
}

// Finds each bone by its path under this object. An empty path means the bone is not mapped and
// passes silently; a path that finds nothing warns. Both leave a null bone, which posing and IK
// skip.
void Animator::BindRig() const {
  const AnimatorController* c = bound_;
  for (int b = 0; b < kHumanBoneCount; ++b) {
    const std::string& path = c->rig[static_cast<size_t>(b)];
    Transform* bone = path.empty() ? nullptr : transform().Find(path);
    bones_[static_cast<size_t>(b)] = bone;
    // Rebound has already put the old bones back to rest; otherwise an animated rotation would be
    // recorded as the rest pose here.
    rest_[static_cast<size_t>(b)] = bone ? bone->LocalRotation() : Identity();
    rigged_ = rigged_ || bone;
    if (!path.empty() && !bone) {
      // The prefix keeps this warning's key apart from that of a parameter or state that has the
      // same name as a bone.
      const std::string name(HumanBoneName(static_cast<HumanBone>(b)));
      Warn("rig " + name, "the rig of " + c->name + " maps \"" + name + "\" to \"" + path +
                              "\", which names no object under it; the bone is not posed");
    }
  }
}

Transform* Animator::GetBoneTransform(HumanBone bone) const {
  Bound();
  // The caller is about to read the bone.
  const_cast<Animator*>(this)->SettlePose();
  // The cast turns a negative value into a very large index, so one comparison rejects both ends
  // of the range.
  const auto i = static_cast<size_t>(bone);
  return i < bones_.size() ? bones_[i].Get() : nullptr;
}

// Forgetting the bound controller makes the same one count as new, so parameters and layers return
// to their defaults and the rig is searched again.
void Animator::Rebind() {
  bound_ = nullptr;
  Bound();
}

// The name is only the key for warning once; the text is what gets logged. A parameter already
// reported as missing is therefore not reported again under that name for having the wrong type.
void Animator::Warn(std::string_view name, const std::string& text) const {
  // Names come from files and scenes; the warning stays one line whatever they hold.
  if (warned_.emplace(name).second) LogWarning(OneLine("Animator " + gameObject().Path() + ": " + text));
}

// Turns a name into an index into values_, or gives -1 after warning. Callers must test for -1
// before indexing.
int Animator::Parameter(std::string_view name, AnimatorParameterType wanted, const char* what) const {
  const AnimatorController* c = Bound();
  if (!c) {
    Warn("", "has no controller; " + std::string(what) + " \"" + std::string(name) + "\" is ignored");
    return -1;
  }
  const int index = c->FindParameter(name);
  if (index < 0) {
    Warn(name, "the controller " + c->name + " has no parameter named \"" + std::string(name) + "\"");
    return -1;
  }
  const AnimatorParameterType type = c->parameters[static_cast<size_t>(index)].type;
  // The bool calls also accept a trigger, as both are kept in the same field. The reverse does not
  // hold: SetTrigger on a bool parameter warns and changes nothing.
  const bool fits = type == wanted || (wanted == AnimatorParameterType::Bool && type == AnimatorParameterType::Trigger);
  if (!fits) {
    Warn(name, "the parameter \"" + std::string(name) + "\" is a " + TypeName(type) + ", not a " + TypeName(wanted));
    return -1;
  }
  return index;
}

// The setters go through Write rather than touching values_ themselves. AdvanceLayer relies on
// changes_ to notice new parameter values, so a setter that bypassed this path could leave
// transitions untried.
void Animator::SetBool(std::string_view name, bool value) {
  const int i = Parameter(name, AnimatorParameterType::Bool, "SetBool");
  if (i >= 0) Write(i).b = value;
}

void Animator::SetInteger(std::string_view name, int value) {
  const int i = Parameter(name, AnimatorParameterType::Int, "SetInteger");
  if (i >= 0) Write(i).i = value;
}

void Animator::SetFloat(std::string_view name, float value) {
  const int i = Parameter(name, AnimatorParameterType::Float, "SetFloat");
  if (i >= 0) Write(i).f = value;
}

void Animator::SetTrigger(std::string_view name) {
  const int i = Parameter(name, AnimatorParameterType::Trigger, "SetTrigger");
  if (i >= 0) Write(i).b = true;
}

void Animator::ResetTrigger(std::string_view name) {
  const int i = Parameter(name, AnimatorParameterType::Trigger, "ResetTrigger");
  if (i >= 0) Write(i).b = false;
}

// Also works for a trigger, which reads true from SetTrigger until a transition uses it up or
// ResetTrigger clears it.
bool Animator::GetBool(std::string_view name) const {
  const int i = Parameter(name, AnimatorParameterType::Bool, "GetBool");
  return i >= 0 && values_[static_cast<size_t>(i)].b;
}

int Animator::GetInteger(std::string_view name) const {
  const int i = Parameter(name, AnimatorParameterType::Int, "GetInteger");
  return i >= 0 ? values_[static_cast<size_t>(i)].i : 0;
}

float Animator::GetFloat(std::string_view name) const {
  const int i = Parameter(name, AnimatorParameterType::Float, "GetFloat");
  return i >= 0 ? values_[static_cast<size_t>(i)].f : 0.0f;
}

// Does not go through Parameter, so asking for a missing name logs nothing, and the answer says
// nothing about the type.
bool Animator::HasParameter(std::string_view name) const {
  const AnimatorController* c = Bound();
  return c && c->FindParameter(name) >= 0;
}

int Animator::LayerCount() const {
  Bound();
  return static_cast<int>(layers_.size());
}

int Animator::GetLayerIndex(std::string_view layerName) const {
  const AnimatorController* c = Bound();
  if (!c) return -1;
  for (size_t i = 0; i < c->layers.size(); ++i) {
    if (c->layers[i].name == layerName) return static_cast<int>(i);
  }
  return -1;
}

float Animator::GetLayerWeight(int layer) const {
  Bound();
  return layer >= 0 && layer < static_cast<int>(layers_.size()) ? layers_[static_cast<size_t>(layer)].weight : 0.0f;
}

// The weight is stored as given and clamped only when posing: 1.5 reads back as 1.5 but poses as
// 1. For layer 0 it has no effect on the pose.
void Animator::SetLayerWeight(int layer, float weight) {
  Bound();
  if (layer >= 0 && layer < static_cast<int>(layers_.size())) layers_[static_cast<size_t>(layer)].weight = weight;
}

// The caller has checked the layer index, which also proves that bound_ is set, since layers exist
// only with a controller. The time is handed on unwrapped: 2.25 means a quarter into the third
// cycle.
AnimatorStateInfo Animator::Info(int layerIndex, int state, float time) const {
  const AnimatorState& s = bound_->layers[static_cast<size_t>(layerIndex)].states[static_cast<size_t>(state)];
  AnimatorStateInfo info;
  info.name = s.name;
  info.tag = s.tag;
  info.length = s.length;
  info.speed = s.speed;
  info.normalizedTime = time;
  info.loop = s.loop;
  return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  Bound();
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) return {};
  const LayerState& l = layers_[static_cast<size_t>(layer)];
  return Info(layer, l.state, l.time);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
  Bound();
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) return {};
  const LayerState& l = layers_[static_cast<size_t>(layer)];
  return l.next >= 0 ? Info(layer, l.next, l.nextTime) : AnimatorStateInfo{};
}

bool Animator::IsInTransition(int layer) const {
  Bound();
  return layer >= 0 && layer < static_cast<int>(layers_.size()) && layers_[static_cast<size_t>(layer)].next >= 0;
}

// A fade of zero length makes CrossFade switch at once.
void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
  CrossFade(stateName, 0, layer, normalizedTime);
}

// A negative layer means the first layer, in order, that has the state. The state is looked up
// before anything is written, so an unknown name or a layer past the end leaves the running states
// alone.
void Animator::CrossFade(std::string_view stateName, float durationSeconds, int layer, float normalizedTime) {
  const AnimatorController* c = Bound();
  if (!c) {
    Warn("", "has no controller; Play(\"" + std::string(stateName) + "\") is ignored");
    return;
  }
  int state = -1;
  if (layer < 0) {
    for (size_t i = 0; i < c->layers.size() && state < 0; ++i) {
      state = c->layers[i].FindState(stateName);
      if (state >= 0) layer = static_cast<int>(i);
    }
  } else if (layer < static_cast<int>(c->layers.size())) {
    state = c->layers[static_cast<size_t>(layer)].FindState(stateName);
  }
  if (state < 0) {
    Warn(stateName, "the controller " + c->name + " has no state named \"" + std::string(stateName) + "\"" +
                        (layer >= 0 ? " on layer " + std::to_string(layer) : ""));
    return;
  }
  LayerState& l = layers_[static_cast<size_t>(layer)];
  // The current state stays the source and keeps running until AdvanceLayer ends the fade. If
  // another fade was under way, its destination is replaced and the new fade starts from the same
  // source.
  if (durationSeconds > 0) {
    l.next = state;
    // The destination is not playing yet and has no time to keep, so it starts at zero.
    l.nextTime = normalizedTime == kKeepTime ? 0.0f : normalizedTime;
    l.fadeElapsed = 0;
    l.fadeDuration = durationSeconds;
    return;
  }
  // Keeping the time matters only for the state already playing: at 0.4, playing it again leaves
  // it at 0.4, while a different state starts at 0.
  if (normalizedTime != kKeepTime) l.time = normalizedTime;
  else if (l.state != state) l.time = 0;
  l.state = state;
  // Also ends a fade that was under way.
  l.next = -1;
}

bool Animator::Holds(const AnimatorCondition& c) const {
  const ParameterValue v = values_[static_cast<size_t>(c.parameter)];
  const bool isInt = bound_->parameters[static_cast<size_t>(c.parameter)].type == AnimatorParameterType::Int;
  switch (c.mode) {
    case AnimatorConditionMode::If:
      return v.b;
    case AnimatorConditionMode::IfNot:
      return !v.b;
    case AnimatorConditionMode::Greater:
      return isInt ? static_cast<float>(v.i) > c.threshold : v.f > c.threshold;
    case AnimatorConditionMode::Less:
      return isInt ? static_cast<float>(v.i) < c.threshold : v.f < c.threshold;
    case AnimatorConditionMode::Equals:
      // The threshold is a float even for whole numbers, so it is rounded to the nearest one:
      // 2.9999 compares as 3.
      return v.i == static_cast<int>(std::lround(c.threshold));
    case AnimatorConditionMode::NotEqual:
      return v.i != static_cast<int>(std::lround(c.threshold));
  }
  // Reached only for a mode outside the enum; the condition then fails and its transition cannot
  // fire.
  return false;
}

// Starts a transition whose conditions have been met. Its triggers are cleared first, so one
// SetTrigger does not start it again on a later frame.
void Animator::Fire(int layerIndex, const AnimatorTransition& t) {
  for (const AnimatorCondition& c : t.conditions) {
    if (bound_->parameters[static_cast<size_t>(c.parameter)].type == AnimatorParameterType::Trigger) {
      Write(c.parameter).b = false;
    }
  }
  LayerState& l = layers_[static_cast<size_t>(layerIndex)];
  if (t.duration > 0) {
    l.next = t.to;
    l.nextTime = t.offset;
    l.fadeElapsed = 0;
    l.fadeDuration = t.duration;
  } else {
    l.state = t.to;
    l.time = t.offset;
    l.next = -1;
  }
}

// Moves one layer on by a frame and starts at most one transition. While a fade runs no transition
// is tried, so a fade started by a transition is not interrupted by another one.
void Animator::AdvanceLayer(int layerIndex, float deltaTime) {
  const AnimatorLayer& layer = bound_->layers[static_cast<size_t>(layerIndex)];
  LayerState& l = layers_[static_cast<size_t>(layerIndex)];
  auto advance = [&](int state) {
    const AnimatorState& s = layer.states[static_cast<size_t>(state)];
    // Time is counted in cycles, not seconds: with both speeds at 1 and a length of 2 seconds, a
    // frame of 0.5 seconds adds 0.25.
    return deltaTime * speed * s.speed / s.length;
  };
  if (l.next >= 0) {
    l.time += advance(l.state);
    l.nextTime += advance(l.next);
    // The fade follows the animator's speed but not the states' own: at speed 2 a fade of 0.5
    // lasts 0.25 seconds.
    l.fadeElapsed += deltaTime * speed;
    if (l.fadeElapsed >= l.fadeDuration) {
      // The destination keeps the time it reached during the fade, so the motion goes on without a
      // jump. Transitions out of it are first tried on the next frame.
      l.state = l.next;
      l.time = l.nextTime;
      l.next = -1;
    }
    return;
  }
  const float before = l.time;
  l.time += advance(l.state);
  // In the state and with the parameters of a frame where no transition without an exit time
  // fired, none of them can fire now either: only those waiting for an exit time are tried.
  const bool quiet = l.quietState == l.state && l.quietChanges == changes_;
  auto tryFire = [&](int index) {
    const AnimatorTransition& t = layer.transitions[static_cast<size_t>(index)];
    // Without this test, a transition from any state whose conditions stay true would restart its
    // own target again and again.
    if (t.from == AnimatorTransition::kAnyState && t.to == l.state && !t.canTransitionToSelf) return false;
    // Exit times come round every cycle of a looping state; a clip that holds its last pose
    // stays past its exit time until the conditions allow. The time is the cheaper test, so
    // it goes first: most frames fall between two exit times.
    if (t.hasExitTime) {
      const bool loops = layer.states[static_cast<size_t>(l.state)].loop;
      const float e = t.exitTime;
      // An exit time below 1 comes round each cycle: with 0.75, going from 1.7 to 1.8 takes the
      // floor from 0 (0.95) to 1 (1.05), so it is reached. From 1 upwards it is passed once: 1.5
      // is reached going from 1.4 to 1.6, but not from 2.4 to 2.6.
      const bool reached = loops && e < 1 ? std::floor(l.time - e) > std::floor(before - e) && l.time >= e
                           : loops        ? before < e && l.time >= e
                                          : l.time >= e;
      if (!reached) return false;
    }
    for (const AnimatorCondition& c : t.conditions) {
      if (!Holds(c)) return false;
    }
    Fire(layerIndex, t);
    return true;
  };
  // Transitions from any state first, then the current state's: one loop, so that the test
  // of each is made in place. A quiet frame walks only those with an exit time, in the same order.
  const AnimatorState& current = layer.states[static_cast<size_t>(l.state)];
  // For both paths to agree, the timed list has to include the any-state transitions with an exit
  // time, not just the state's own.
  if (quiet) {
    for (int index : current.timed) {
      if (tryFire(index)) return;
    }
  } else {
    for (const std::vector<int>* tried : {&layer.anyState, &current.transitions}) {
      for (int index : *tried) {
        if (tryFire(index)) return;
      }
    }
  }
  // Reached only when nothing fired, so the marks stand for a frame in which the transitions
  // without an exit time were all refused. A change of state or of changes_ makes them stale.
  l.quietState = l.state;
  l.quietChanges = changes_;
}

void Animator::Advance(float deltaTime) {
  if (!Bound()) return;
  // The layers run in order and share the parameters, so a trigger used up by layer 0 is already
  // cleared when layer 1 tests it.
  for (int i = 0; i < static_cast<int>(layers_.size()); ++i) AdvanceLayer(i, deltaTime);
}

// Lays one state's clip over whatever rotation the bones have now, so the order of calls matters.
// Bones without a track keep what lies beneath.
void Animator::Layer(const AnimatorLayer& layer, int state, float time, float weight) {
  const AnimatorState& s = layer.states[static_cast<size_t>(state)];
  // A looping time wraps, so 2.25 samples at 0.25; otherwise the clip holds its last pose from 1
  // onwards.
  const float t = s.loop ? Repeat(time, 1) : Clamp01(time);
  for (const AnimatorTrack& track : s.clip.tracks) {
    Transform* bone = bones_[static_cast<size_t>(track.bone)].Get();
    if (!bone) continue;
    const Quat posed = track.Sample(t);
    bone->SetLocalRotation(weight >= 1 ? posed : Slerp(bone->LocalRotation(), posed, weight));
  }
}

// Builds the pose from the given layers alone. They must come from a binding of the same
// controller, because both lists are walked with one index.
void Animator::Pose(const AnimatorController& c, const std::vector<LayerState>& layers) {
  // A rig that found none of its bones has nothing to pose (the states still run).
  if (!rigged_) return;
  // Starting from rest keeps the last pose out of this one: a bone without a track, or one blended
  // at part weight, would otherwise build on its previous rotation.
  for (int b = 0; b < kHumanBoneCount; ++b) {
    if (Transform* bone = bones_[static_cast<size_t>(b)].Get()) bone->SetLocalRotation(rest_[static_cast<size_t>(b)]);
  }
  for (size_t i = 0; i < layers.size(); ++i) {
    const LayerState& l = layers[i];
    const AnimatorLayer& layer = c.layers[i];
    // The base layer counts in full whatever its stored weight, as there is only the rest pose
    // beneath it.
    const float weight = i == 0 ? 1.0f : Clamp01(l.weight);
    if (weight <= 0) continue;
    Layer(layer, l.state, l.time, weight);
    if (l.next >= 0) {
      // The destination comes in over the source as the fade runs.
      const float progress = l.fadeDuration > 0 ? Clamp01(l.fadeElapsed / l.fadeDuration) : 1.0f;
      // The source is already laid down at the layer's weight. With 0.1 of a 0.4 second fade done
      // and a layer weight of 0.5, the destination goes over it at 0.125.
      Layer(layer, l.next, l.nextTime, weight * progress);
    }
  }
}

// Moves one limb towards its goal, starting from the rotations the bones already have. A limb
// missing one of its three bones stays as posed.
void Animator::ReachGoal(AvatarIKGoal goal, const Reach& reach, SiblingFrames& frames) {
  const Goal& g = reach.goals[Index(goal)];
  if (g.positionWeight <= 0 && g.rotationWeight <= 0) return;
  struct Limb {
    HumanBone upper, lower, end;
    AvatarIKHint hint;
    Vec3 bend;  // the rig's way of bending when nothing else says
  };
  // Indexed by the goal, so the rows must keep the order of AvatarIKGoal.
  static constexpr Limb kLimbs[] = {
      {HumanBone::LeftUpperLeg, HumanBone::LeftLowerLeg, HumanBone::LeftFoot, AvatarIKHint::LeftKnee, vec::kForward},
      {HumanBone::RightUpperLeg, HumanBone::RightLowerLeg, HumanBone::RightFoot, AvatarIKHint::RightKnee, vec::kForward},
      {HumanBone::LeftUpperArm, HumanBone::LeftLowerArm, HumanBone::LeftHand, AvatarIKHint::LeftElbow, vec::kBack},
      {HumanBone::RightUpperArm, HumanBone::RightLowerArm, HumanBone::RightHand, AvatarIKHint::RightElbow, vec::kBack},
  };
  const Limb& limb = kLimbs[Index(goal)];
  Transform* upper = bones_[static_cast<size_t>(limb.upper)].Get();
  Transform* lower = bones_[static_cast<size_t>(limb.lower)].Get();
  Transform* end = bones_[static_cast<size_t>(limb.end)].Get();
  if (!upper || !lower || !end) return;
  if (g.positionWeight > 0) {
    const Vec3 root = frames.Position(*upper);
    const Vec3 joint = frames.Position(*lower);
    const Vec3 tip = frames.Position(*end);
    const Hint& h = reach.hints[Index(limb.hint)];
    // The weight moves the target rather than blending the result: at 0.5 the limb reaches for the
    // point halfway between the posed end and the goal.
    const Vec3 target = Lerp(tip, g.position, g.positionWeight);
    const TwoBoneSolution s = SolveTwoBone(root, joint, tip, target, h.position, h.weight,
                                             frames.Rotation(transform()) * limb.bend);
    // Swing the upper bone onto the new joint, then the lower bone onto the new end.
    frames.SetRotation(*upper, FromToRotation(joint - root, s.joint - root) * frames.Rotation(*upper));
    // Swinging the upper bone carried the end along, so its position must be read again before the
    // lower bone is turned.
    const Vec3 swungTip = frames.Position(*end);
    frames.SetRotation(*lower, FromToRotation(swungTip - s.joint, s.end - s.joint) * frames.Rotation(*lower));
  }
  // Comes last because turning the two bones above also turns the end, which would spoil a
  // rotation set earlier.
  if (g.rotationWeight > 0) frames.SetRotation(*end, Slerp(frames.Rotation(*end), g.rotation, g.rotationWeight));
}

void Animator::Look(const Reach& reach, SiblingFrames& frames) {
  const LookAtWeights& w = reach.lookAtWeights;
  const Vec3 lookAt = reach.lookAt;
  if (w.weight <= 0) return;
  Transform* head = bones_[static_cast<size_t>(HumanBone::Head)].Get();
  if (!head) return;
  // The angle limit in degrees: a clamp of 0 gives 180, 0.5 gives 90, and 1 gives 0.
  const float most = 180 * (1 - w.clamp);
  if (Transform* chest = bones_[static_cast<size_t>(HumanBone::Chest)].Get(); chest && w.body > 0) {
    // The chest's turn is measured from where the head faces, since it is the head that has to end
    // up facing the target.
    const Quat turn =
        LookTurn(frames.Rotation(*head) * vec::kForward, lookAt - frames.Position(*head), w.weight * w.body, most);
    frames.SetRotation(*chest, turn * frames.Rotation(*chest));
  }
  if (w.head > 0) {
    // The head's frame is read afresh, so when it hangs below the chest it makes up only part of
    // the turn that remains.
    const Quat turn =
        LookTurn(frames.Rotation(*head) * vec::kForward, lookAt - frames.Position(*head), w.weight * w.head, most);
    frames.SetRotation(*head, turn * frames.Rotation(*head));
  }
}

void Animator::Solve(const AnimatorController& c, const Reach& reach) {
  // Every limb and the head need bones; a rig that found none has nothing to reach with.
  if (!rigged_) return;
  // One layer with an IK pass is enough, and the solve then runs once for the whole skeleton, not
  // once per such layer.
  const bool ik = std::any_of(c.layers.begin(), c.layers.end(), [](const AnimatorLayer& l) { return l.ikPass; });
  if (!ik) return;
  // The limbs share the skeleton's upper frames: each is computed once per solve, and a bone
  // the solve turns drops only its own frame and those below it. Game code runs between
  // solves, so nothing is kept from one to the next.
  SiblingFrames frames;
  for (AvatarIKGoal goal : {AvatarIKGoal::LeftFoot, AvatarIKGoal::RightFoot, AvatarIKGoal::LeftHand, AvatarIKGoal::RightHand}) {
    ReachGoal(goal, reach, frames);
  }
  Look(reach, frames);
}

// The system calls this after Advance but before the IK callbacks, so a Play made in a callback
// does not alter the pose of this frame.
void Animator::KeepLayers() {
  // Assigned, not rebuilt: the kept copies reuse their storage from frame to frame.
  nextLayers_.assign(layers_.begin(), layers_.end());
}

// Runs after the IK callbacks and so picks up the targets they set. A pose still due from an
// earlier pass is overwritten without having been worked out, which is what posing on demand
// saves.
void Animator::KeepReach() {
  // The swap hands over the copied layers and gives back the old storage for the next frame.
  kept_.layers.swap(nextLayers_);
  kept_.reach = reach_;
  const Transform& self = transform();
  // The object may move before the bones are read, so its frame is stored along with the targets.
  kept_.frame = self.LocalToWorldMatrix();
  kept_.rotation = self.Rotation();
  kept_.due = true;
}

void Animator::SettlePose() {
  if (!kept_.due) return;
  // Cleared before the work starts, so the pose is applied once and a call made while posing
  // returns at once.
  kept_.due = false;
  const AnimatorController* c = bound_;
  // The kept layers index the states of the controller they were copied under; if another has been
  // assigned since, the pose is dropped.
  if (!c || controller.get() != c) return;
  // The skeleton is posed against its object's frame as the pass saw it; the frames taken
  // from that one are dropped afterwards, so later reads follow the object's chain again.
  const Transform& self = transform();
  self.HoldFrame(kept_.frame, kept_.rotation);
  Pose(*c, kept_.layers);
  Solve(*c, kept_.reach);
  self.ForgetFrames();
}

// The IK setters only write reach_ and move no bone. KeepReach copies it, so a target set after
// the pass does not change a pose still waiting to be settled.
void Animator::SetIKPosition(AvatarIKGoal goal, Vec3 position) { reach_.goals[Index(goal)].position = position; }
Vec3 Animator::GetIKPosition(AvatarIKGoal goal) const { return reach_.goals[Index(goal)].position; }
// Normalised on entry because ReachGoal blends it with Slerp and gives the result to a bone.
void Animator::SetIKRotation(AvatarIKGoal goal, Quat rotation) { reach_.goals[Index(goal)].rotation = Normalize(rotation); }
Quat Animator::GetIKRotation(AvatarIKGoal goal) const { return reach_.goals[Index(goal)].rotation; }
void Animator::SetIKPositionWeight(AvatarIKGoal goal, float weight) {
  reach_.goals[Index(goal)].positionWeight = Clamp01(weight);
}
float Animator::GetIKPositionWeight(AvatarIKGoal goal) const { return reach_.goals[Index(goal)].positionWeight; }
void Animator::SetIKRotationWeight(AvatarIKGoal goal, float weight) {
  reach_.goals[Index(goal)].rotationWeight = Clamp01(weight);
}
float Animator::GetIKRotationWeight(AvatarIKGoal goal) const { return reach_.goals[Index(goal)].rotationWeight; }
void Animator::SetIKHintPosition(AvatarIKHint hint, Vec3 position) { reach_.hints[Index(hint)].position = position; }
Vec3 Animator::GetIKHintPosition(AvatarIKHint hint) const { return reach_.hints[Index(hint)].position; }
void Animator::SetIKHintPositionWeight(AvatarIKHint hint, float weight) { reach_.hints[Index(hint)].weight = Clamp01(weight); }
float Animator::GetIKHintPositionWeight(AvatarIKHint hint) const { return reach_.hints[Index(hint)].weight; }
void Animator::SetLookAtPosition(Vec3 position) { reach_.lookAt = position; }
// Clamping the last weight to between 0 and 1 also keeps the angle limit in Look between 0 and 180
// degrees.
void Animator::SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight, float clampWeight) {
  reach_.lookAtWeights = {Clamp01(weight), Clamp01(bodyWeight), Clamp01(headWeight), Clamp01(eyesWeight), Clamp01(clampWeight)};
}

}  // namespace rt
