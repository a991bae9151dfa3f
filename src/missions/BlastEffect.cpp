/*
 * Plays a short burst of growth and fade: Start records the full scale and each renderer's
 * opacity, and Update recomputes both from the age through two curves, so no error builds up
 * between frames.
 */
#include "missions/BlastEffect.h"

#include "platform/render/Renderer.h"

#include <algorithm>

namespace game {

RT_REGISTER(BlastEffect) {
  RT_FIELD(lifetimeS);
  RT_FIELD(startScale);
  RT_FIELD(fadeFrom);
}

float BlastEffect::ScaleAt(float ageS) const {
  // Fast at first and settling: a blast bursts out, then hangs.
  const float t = rt::Clamp01(ageS / std::max(lifetimeS, 1e-3f));
  // With the default startScale of 0.15, half the lifetime gives an eased value of 0.875 and a
  // scale of about 0.89.
  const float eased = 1 - (1 - t) * (1 - t) * (1 - t);
  return startScale + (1 - startScale) * eased;
}

float BlastEffect::OpacityAt(float ageS) const {
  const float t = rt::Clamp01(ageS / std::max(lifetimeS, 1e-3f));
  // With the default fadeFrom of 0.35, t = 0.675 gives 1 - 0.325 / 0.65 = 0.5.
  return t <= fadeFrom ? 1.0f : 1 - (t - fadeFrom) / std::max(1 - fadeFrom, 1e-3f);
}

void BlastEffect::Start() {
  fullScale_ = transform().LocalScale();
  parts_.clear();
  for (rt::MeshRenderer* r : gameObject().GetComponentsInChildren<rt::MeshRenderer>()) {
    rt::Material* own = r->material();
    parts_.push_back(Part{rt::Ref<rt::Component>(r), own ? own->color.a : 1.0f});
  }
  ageS_ = 0;
  transform().SetLocalScale(fullScale_ * ScaleAt(0));
  rt::Destroy(&gameObject(), lifetimeS);
}

void BlastEffect::Update() {
  ageS_ += rt::Time::DeltaTime();
  transform().SetLocalScale(fullScale_ * ScaleAt(ageS_));
  const float opacity = OpacityAt(ageS_);
  for (Part& part : parts_) {
    auto* r = static_cast<rt::MeshRenderer*>(part.renderer.Get());
    // A renderer may be gone before the blast ends.
    if (!r) continue;
    r->material()->color.a = part.alpha * opacity;
  }
}

}  // namespace game
