#include "platform/anim/AnimationSystem.h"

#include "platform/anim/Animator.h"

#include <algorithm>

namespace rt {

void AnimationSystem::Settle() {
  for (Animator* animator : animators_) {
    if (animator) animator->SettlePose();
  }
}

void AnimationSystem::Add(Animator& animator) {
  if (std::find(animators_.begin(), animators_.end(), &animator) == animators_.end()) animators_.push_back(&animator);
}

void AnimationSystem::Remove(Animator& animator) {
  auto it = std::find(animators_.begin(), animators_.end(), &animator);
  if (it == animators_.end()) return;
  if (passing_) *it = nullptr;
  else animators_.erase(it);
}

size_t AnimationSystem::AnimatorCount() const {
  return static_cast<size_t>(std::count_if(animators_.begin(), animators_.end(), [](Animator* a) { return a; }));
}

void AnimationSystem::AnimationPass(float deltaTime) {
  passing_ = true;
  // Animators enabled during the pass join the next one.
  const size_t count = animators_.size();
  for (size_t i = 0; i < count; ++i) {
    Animator* animator = animators_[i];
    if (!animator) continue;
    const bool later = animator->PosesOnDemand();
    animator->Advance(deltaTime);
    const AnimatorController* controller = animator->controller.get();
    if (!controller) {
      // No pose this frame: the bones keep the last one.
      animator->SettlePose();
      continue;
    }
    if (later) animator->KeepLayers();
    else animator->PoseSkeleton();
    for (size_t layer = 0; layer < controller->layers.size(); ++layer) {
      if (!controller->layers[layer].ikPass) continue;
      // Each callback may disable or destroy things: look the behaviours up again each time.
      const auto& components = animator->gameObject().Components();
      for (size_t c = 0; c < components.size() && animators_[i] == animator; ++c) {
        Behaviour* behaviour = components[c]->AsBehaviour();
        if (behaviour && behaviour->IsActiveAndEnabled()) behaviour->OnAnimatorIK(static_cast<int>(layer));
      }
      if (animators_[i] != animator) break;
    }
    if (animators_[i] != animator) {
      // Switched off by a callback: what the pass had posed before the callbacks stays.
      if (later) animator->Pose(*controller, animator->nextLayers_);
      continue;
    }
    if (later) animator->KeepReach();
    else animator->SolveIK();
  }
  passing_ = false;
  std::erase(animators_, nullptr);
}

}  // namespace rt
