/*
 * Ties the rider's hands, feet, gaze and pose clip to the moving vehicle. Awake collects the
 * markers and the animator, then Start hangs the hand and foot pivots on the parts they ride with.
 * Two callbacks use those references afterwards: OnAnimatorIK copies marker placements into the
 * animator, and FixedUpdate turns pitch into a clip time. Awake has to come first, because it
 * looks the pivots up under driverIK and Start moves them away.
 */
#include "rider/DriverPoseControl.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/Rigidbody.h"
#include "vehicle/Steering.h"
#include "vehicle/Vehicle.h"

#include <array>
#include <string>

namespace game {

RT_REGISTER(DriverPoseControl) {
  RT_FIELD(min01);
  RT_FIELD(max01);
}

namespace {
constexpr std::array<rt::EnumEntry, 4> kPoseStates = {{
    {"FrontBack", 0},
    {"LeftTurn", 1},
    {"RightTurn", 2},
    {"LeftRight", 3},
}};
}  // namespace

std::span<const rt::EnumEntry> EnumEntries(PoseState) { return kPoseStates; }

std::string_view PoseStateName(PoseState state) {
  for (const rt::EnumEntry& e : kPoseStates) {
    if (e.value == static_cast<int>(state)) return e.name;
  }
  // A value outside the table still yields a name from it.
  return "FrontBack";
}

rt::Transform* DriverPoseControl::Target(std::string_view pivot) {
  rt::Transform* p = driverIK ? driverIK->Find(pivot) : nullptr;
  // The pivot itself is not the target: its first child is, so Start can reparent the pivot and
  // carry the target along.
  rt::Transform* target = p && p->ChildCount() > 0 ? p->GetChild(0) : nullptr;
  if (!target) {
    rt::LogError("DriverPoseControl on " + gameObject().Path() + ": " + (driverIK ? driverIK->gameObject().Path() : "DriverIK") +
                 "/" + std::string(pivot) + (p ? " has no child to reach for" : " is missing"));
  }
  return target;
}

void DriverPoseControl::Awake() {
  Vehicle* v = gameObject().GetComponentInParent<Vehicle>();
  // Start and both callbacks test `vehicle`, which stays unset here, so they do nothing on this
  // path.
  if (!v) {
    SetEnabled(false);
    return;
  }
  vehicle = v;
  driverIK = v->transform().Find("DriverIK");
  if (!driverIK) rt::LogError("DriverPoseControl on " + gameObject().Path() + ": the vehicle " + v->gameObject().Path() +
                              " has no child named DriverIK");
  rightHand = Target("RightHandPivot");
  leftHand = Target("LeftHandPivot");
  rightFoot = Target("RightFootPivot");
  leftFoot = Target("LeftFootPivot");
  if (driverIK) {
    rightElbow = driverIK->Find("RightElbow");
    leftElbow = driverIK->Find("LeftElbow");
    leftKnee = driverIK->Find("LeftKnee");
    rightKnee = driverIK->Find("RightKnee");
  }
  animator = GetComponent<rt::Animator>();
  const bool targets = rightHand && leftHand && rightFoot && leftFoot;
  // An empty range would divide the pitch by zero.
  if (max01 == min01) {
    rt::LogError("DriverPoseControl on " + gameObject().Path() + ": max01 must differ from min01 (both are " +
                 std::to_string(min01) + ")");
  }
  if (!animator || !targets || max01 == min01) SetEnabled(false);
}

void DriverPoseControl::Start() {
  Vehicle* v = vehicle.Get();
  if (!v) return;
  Steering* steering = v ? v->steering.Get() : nullptr;
  // The grips turn with the handlebar, the footrests ride with the body.
  rt::Transform* bar = steering ? &steering->transform() : &v->transform();
  for (rt::Transform* hand : {rightHand.Get(), leftHand.Get()}) {
    if (hand && hand->Parent()) hand->Parent()->SetParent(bar, true);
  }
  for (rt::Transform* foot : {rightFoot.Get(), leftFoot.Get()}) {
    if (foot && foot->Parent()) foot->Parent()->SetParent(&v->transform(), true);
  }
}

void DriverPoseControl::SetIK(rt::Transform& target, rt::AvatarIKGoal ikGoal) {
  rt::Animator* a = animator.Get();
  if (!a) return;
  a->SetIKPositionWeight(ikGoal, 1);
  a->SetIKRotationWeight(ikGoal, 1);
  a->SetIKPosition(ikGoal, target.Position());
  a->SetIKRotation(ikGoal, target.Rotation());
}

void DriverPoseControl::OnAnimatorIK(int /*layerIndex*/) {
  rt::Animator* a = animator.Get();
  const Vehicle* v = vehicle.Get();
  if (!a || !v) return;
  // The rider looks where the bike is going, never further than kLookAhead.
  const rt::Rigidbody* body = v->body.Get();
  const rt::Vec3 velocity = body ? body->Velocity() : rt::vec::kZero;
  a->SetLookAtWeight(kLookWeight);
  // At 30 m/s the point lies 20 m along the motion, at 5 m/s only 5 m; at rest or without a body
  // it is the vehicle's own position.
  a->SetLookAtPosition(v->transform().Position() + rt::ClampMagnitude(velocity, kLookAhead));

  if (rt::Transform* t = rightHand.Get()) SetIK(*t, rt::AvatarIKGoal::RightHand);
  if (rt::Transform* t = leftHand.Get()) SetIK(*t, rt::AvatarIKGoal::LeftHand);
  if (rt::Transform* t = rightFoot.Get()) SetIK(*t, rt::AvatarIKGoal::RightFoot);
  if (rt::Transform* t = leftFoot.Get()) SetIK(*t, rt::AvatarIKGoal::LeftFoot);

  const std::pair<const rt::Ref<rt::Transform>*, rt::AvatarIKHint> hints[] = {
      {&leftElbow, rt::AvatarIKHint::LeftElbow},
      {&rightElbow, rt::AvatarIKHint::RightElbow},
      {&leftKnee, rt::AvatarIKHint::LeftKnee},
      {&rightKnee, rt::AvatarIKHint::RightKnee},
  };
  for (const auto& [ref, hint] : hints) {
    // A missing marker is skipped, so that hint's position and weight are left as the animator has
    // them.
    if (const rt::Transform* t = ref->Get()) {
      a->SetIKHintPosition(hint, t->Position());
      a->SetIKHintPositionWeight(hint, 1);
    }
  }
}

void DriverPoseControl::FixedUpdate() {
  const Vehicle* v = vehicle.Get();
  rt::Animator* a = animator.Get();
  if (!v || !a) return;
  // Nose up shows the start of the clip, nose down its end, level the middle.
  const float pitch = rt::Dot(v->transform().Forward(), rt::vec::kUp);
  // With the default range 0 to 1, a level bike (pitch 0) gives 0.5, nose up 30° (pitch 0.5) gives
  // 0 and nose down 30° gives 1; steeper angles are clamped to those ends.
  const float t = rt::Clamp((kLevelPitch - pitch) / (max01 - min01), min01, max01);
  // Closes a share of the gap per step instead of jumping: a 0.02 s step gives 0.02 × 15 = 0.3, so
  // from 0.5 towards 1 the time moves to 0.65.
  animTime = rt::Lerp(animTime, t, rt::Time::FixedDeltaTime() * kPoseRate);
  // Playing the state again at an explicit time each step lets the pitch, not the clock, choose
  // the frame.
  a->Play(PoseStateName(state), -1, animTime);
}

}  // namespace game
