/*
 * Each frame this takes the sight's last list of targets, picks the one nearest on the ground and
 * turns the wanderer to face directly away from it. Awake looks up both partners once and disables
 * the component if either is absent.
 */
#include "animals/TurnFromSight.h"

#include "animals/LineOfSight.h"
#include "animals/WanderAI.h"

#include "platform/core/Log.h"

#include <cmath>
#include <limits>

namespace game {

RT_REGISTER(TurnFromSight) {}

void TurnFromSight::Awake() {
  sight = GetComponent<LineOfSight>();
  wanderer = GetComponent<WanderAI>();
  if (!sight || !wanderer) {
    rt::LogError("TurnFromSight " + gameObject().Path() + ": needs a LineOfSight and a WanderAI on its object; disabled");
    SetEnabled(false);
  }
}

void TurnFromSight::Update() {
  LineOfSight* eyes = sight.Get();
  WanderAI* legs = wanderer.Get();
  if (!eyes || !legs) return;
  const rt::Vec3 at = transform().Position();
  rt::Vec3 away{0, 0, 0};
  float nearest = std::numeric_limits<float>::infinity();
  for (const rt::Ref<rt::Transform>& target : eyes->visibleTargets) {
    const rt::Transform* t = target.Get();
    if (!t) continue;
    const rt::Vec3 fromTarget = rt::ProjectOnPlane(at - t->Position(), rt::vec::kUp);
    const float distance = rt::Magnitude(fromTarget);
    if (distance < nearest) {
      nearest = distance;
      away = fromTarget;
    }
  }
  // A target right above or below gives no way to turn to.
  if (!(rt::SqrMagnitude(away) > rt::kEpsilon)) return;
  // atan2 takes x first because yaw 0 is +z: a target 3 m away along +z leaves away at (0, 0, -3),
  // which gives a yaw of 180.
  legs->TurnTo(std::atan2(away.x, away.z) * rt::kRad2Deg);
}

}  // namespace game
