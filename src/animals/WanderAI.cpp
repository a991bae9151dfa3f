#include "animals/WanderAI.h"

#include "platform/core/Log.h"
#include "platform/core/Random.h"

#include <cmath>

namespace game {

namespace {
constexpr float kArrowLength = 2;  // m, the debug lines
constexpr rt::Color kFacingColor{0.2f, 0.9f, 0.3f, 1};
constexpr rt::Color kHeadingColor{0.25f, 0.5f, 1.0f, 1};

// `euler` written as the equivalent angles nearest `target`'s, each within half a turn of it.
rt::Vec3 NearestEquivalent(rt::Vec3 euler, rt::Vec3 target) {
  return {target.x + rt::DeltaAngle(target.x, euler.x), target.y + rt::DeltaAngle(target.y, euler.y),
          target.z + rt::DeltaAngle(target.z, euler.z)};
}
}  // namespace

RT_REGISTER(WanderAI) {
  RT_FIELD(speed);
  RT_FIELD(directionChangeInterval);
  RT_FIELD(maxHeadingChange);
  RT_OP(NewHeading);
  RT_OP(TurnTo);
}

void WanderAI::Awake() {
  controller = GetComponent<rt::CharacterController>();
  heading = static_cast<float>(rt::Random::Range(0, 360));
  transform().SetEulerAngles({0, heading, 0});
  StartSequence("NewHeading");
}

void WanderAI::Update() {
  // The angles as a vector, read next to the target so the ease turns the short way round.
  // Both yaws then move by the same whole turns into positive values: for a level wanderer the
  // two vectors point the same way and the blend changes the yaw alone, where a yaw and a
  // heading either side of 0 would point opposite ways and blend through a tilt.
  // A rotation as it was when its angles were last worked out (bit for bit, as a wanderer at
  // rest in its turn holds it) gives the same angles: they are not worked out again.
  const rt::Quat rotation = transform().Rotation();
  if (!anglesKnown_ || !rt::SameBits(rotation, anglesOf_)) {
    angles_ = rt::EulerAngles(rotation);
    anglesOf_ = rotation;
    anglesKnown_ = true;
  }
  rt::Vec3 from = NearestEquivalent(angles_, targetRotation);
  rt::Vec3 to = targetRotation;
  const float turns = 360.0f * (1.0f - std::floor(to.y / 360.0f));
  from.y += turns;
  to.y += turns;
  transform().SetEulerAngles(rt::Slerp(from, to, rt::Time::DeltaTime() * directionChangeInterval));

  rt::CharacterController* mover = controller.Get();
  if (!mover) {
    // Said once: a whole flock without movers would otherwise fill the log every frame.
    if (!reportedMissingMover_) rt::LogError("WanderAI " + gameObject().Path() + ": no CharacterController to walk with");
    reportedMissingMover_ = true;
    return;
  }
  mover->SimpleMove(transform().Forward() * speed);
}

rt::Sequence WanderAI::NewHeading() {
  for (;;) {
    NewHeadingRoutine();
    co_await rt::WaitSeconds(directionChangeInterval);
  }
}

void WanderAI::NewHeadingRoutine() {
  const float yaw = transform().EulerAngles().y;
  heading = rt::Random::Range(yaw - maxHeadingChange, yaw + maxHeadingChange);
  targetRotation = {0, heading, 0};
}

void WanderAI::TurnTo(float yawDegrees) {
  heading = yawDegrees;
  targetRotation = {0, heading, 0};
  transform().SetEulerAngles(targetRotation);
}

void WanderAI::AppendDebugLines(std::vector<DebugLine>& lines) const {
  const rt::Vec3 at = transform().Position();
  lines.push_back({at, at + transform().Forward() * kArrowLength, kFacingColor});
  lines.push_back({at, at + rt::Euler(targetRotation) * rt::vec::kForward * kArrowLength, kHeadingColor});
}

}  // namespace game
