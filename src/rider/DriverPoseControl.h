#pragma once
// DriverPoseControl keeps the animated rider on the quad bike: hands on the handlebar grips,
// feet on the footrests, the head looking ahead along the bike's motion, and the rider's pose
// clip held at a frame chosen by the bike's pitch. It sits on the rider object next to the
// rider's animator, whose controller must run the IK pass and have the state named after
// `state` ("FrontBack": time 0 suits a bike pitched nose up, time 1 one pitched nose down).
//
// The targets are marker objects under the vehicle's direct child "DriverIK": the first child
// of each of "RightHandPivot", "LeftHandPivot", "RightFootPivot" and "LeftFootPivot" is what
// that hand or foot reaches for (its world position and rotation); "RightElbow", "LeftElbow",
// "LeftKnee" and "RightKnee" are optional bend hints. On creation the component finds the
// vehicle and the markers, and switches itself off without a vehicle or an animator (or,
// with a line in the log, when a pivot or its target is missing or the pose range is empty).
// Before the first frame the hand pivots move under the steering object and the foot pivots
// under the vehicle, keeping their world placement, so the grips turn with the handlebar.
//
// In the IK pass it sets the animator's goals, hints and look-at point (the vehicle's
// position plus its velocity held to 20 m); every fixed step it moves `animTime` towards the
// frame the pitch asks for and plays the pose state there. Nothing else writes its state.

#include "platform/anim/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/Transform.h"

#include <span>
#include <string_view>

namespace game {

class Vehicle;

// The rider's pose clips; the animator state played is named after the value.
enum class PoseState : int { FrontBack = 0, LeftTurn = 1, RightTurn = 2, LeftRight = 3 };
std::span<const rt::EnumEntry> EnumEntries(PoseState);
std::string_view PoseStateName(PoseState state);

class DriverPoseControl : public rt::Behaviour {
  RT_COMPONENT(DriverPoseControl, rt::Behaviour)
 public:
  static constexpr float kLookAhead = 20;   // the look-at point's furthest from the vehicle (m)
  static constexpr float kLookWeight = 0.5f;
  static constexpr float kLevelPitch = 0.5f;  // the pose time of a level bike, before the range
  static constexpr float kPoseRate = 15;      // animTime follows its target at 15 × step per step

  rt::Ref<rt::Animator> animator;       // the rider's own, on creation
  rt::Ref<Vehicle> vehicle;             // among the rider's parents, on creation
  rt::Ref<rt::Transform> driverIK;      // the vehicle's direct child "DriverIK"
  rt::Ref<rt::Transform> rightHand;     // hand and foot targets: first children of the pivots
  rt::Ref<rt::Transform> leftHand;
  rt::Ref<rt::Transform> rightElbow;    // bend hints; any may be missing
  rt::Ref<rt::Transform> leftElbow;
  rt::Ref<rt::Transform> rightFoot;
  rt::Ref<rt::Transform> leftFoot;
  rt::Ref<rt::Transform> leftKnee;
  rt::Ref<rt::Transform> rightKnee;
  PoseState oldState = PoseState::FrontBack;  // not read
  PoseState state = PoseState::FrontBack;     // the pose clip held; nothing changes it
  float min01 = 0;    // lowest pose time (normalised)
  float max01 = 1;    // highest pose time (normalised); must differ from min01
  float animTime = 0;  // current pose time (normalised); run time

  // Puts `ikGoal` on `target`'s world position and rotation at full weight.
  void SetIK(rt::Transform& target, rt::AvatarIKGoal ikGoal);

  void Awake() override;
  void Start() override;
  void OnAnimatorIK(int layerIndex) override;
  void FixedUpdate() override;

 private:
  // The first child of `pivot` under driverIK; logs and returns null when there is none.
  rt::Transform* Target(std::string_view pivot);
};

}  // namespace game
