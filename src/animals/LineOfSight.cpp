#include "animals/LineOfSight.h"

#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

#include <cmath>

namespace game {

namespace {
constexpr float kSearchInterval = 0.2f;  // s between two searches
constexpr int kArcSegments = 12;         // lines of the cone's far arc
constexpr size_t kCrowd = 32;            // targets in range the buffers hold before they grow
constexpr rt::Color kConeColor{1.0f, 0.9f, 0.2f, 1};
constexpr rt::Color kSeenColor{1.0f, 0.2f, 0.15f, 1};
}  // namespace

RT_REGISTER(LineOfSight) {
  RT_FIELD(viewRadius);
  RT_FIELD(viewAngle);
  RT_FIELD(targetMask);
  RT_FIELD(obstacleMask);
  RT_OP(FindTargetsWithDelay);
}

void LineOfSight::Start() {
  started_ = true;
  // Room for a crowd up front, so that a cone that turns towards more targets than it has
  // seen so far does not allocate in the middle of play.
  inRange_.reserve(kCrowd);
  visibleTargets.reserve(kCrowd);
  StartSequence("FindTargetsWithDelay", FindTargetsWithDelay(kSearchInterval));
}

void LineOfSight::OnEnable() {
  // Deactivating the object ended the search; back in the scene it starts over, 0.2 s on.
  // Re-enabling the component alone finds the search still running and restarts it.
  if (started_) StartSequence("FindTargetsWithDelay", FindTargetsWithDelay(kSearchInterval), true);
}

rt::Sequence LineOfSight::FindTargetsWithDelay(float delay) {
  for (;;) {
    co_await rt::WaitSeconds(delay);
    FindVisibleTargets();
  }
}

void LineOfSight::FindVisibleTargets() {
  visibleTargets.clear();
  const rt::Vec3 origin = transform().Position();
  const rt::Vec3 forward = transform().Forward();
  rt::Physics::OverlapSphereNonAlloc(origin, viewRadius, inRange_, static_cast<rt::LayerMask>(targetMask));
  for (rt::Collider* collider : inRange_) {
    rt::Transform& target = collider->transform();
    const rt::Vec3 toTarget = rt::Normalized(target.Position() - origin);
    // Strictly inside the half angle: a target on the cone's edge is not seen.
    if (!(rt::Angle(forward, toTarget) < viewAngle / 2)) continue;
    // Only what lies between the two positions hides the target; an obstacle behind it does not.
    const float distance = rt::Distance(origin, target.Position());
    if (!rt::Physics::Raycast(origin, toTarget, distance, static_cast<rt::LayerMask>(obstacleMask))) {
      visibleTargets.emplace_back(&target);
    }
  }
}

rt::Vec3 LineOfSight::DirFromAngle(float angleInDegrees, bool angleIsGlobal) const {
  if (!angleIsGlobal) angleInDegrees += transform().EulerAngles().y;
  const float a = angleInDegrees * rt::kDeg2Rad;
  return {std::sin(a), 0, std::cos(a)};
}

void LineOfSight::AppendDebugLines(std::vector<DebugLine>& lines) const {
  const rt::Vec3 origin = transform().Position();
  const float half = viewAngle / 2;
  rt::Vec3 previous = origin + DirFromAngle(-half, false) * viewRadius;
  lines.push_back({origin, previous, kConeColor});
  for (int i = 1; i <= kArcSegments; ++i) {
    const rt::Vec3 next = origin + DirFromAngle(-half + viewAngle * static_cast<float>(i) / kArcSegments, false) * viewRadius;
    lines.push_back({previous, next, kConeColor});
    previous = next;
  }
  lines.push_back({previous, origin, kConeColor});
  for (const rt::Ref<rt::Transform>& target : visibleTargets) {
    if (const rt::Transform* t = target.Get()) lines.push_back({origin, t->Position(), kSeenColor});
  }
}

}  // namespace game
