#pragma once
// The animation system: advances every enabled animator once a frame in the engine's
// animation pass (after LateUpdate) and runs the IK callbacks of their objects, animators in
// the order they were enabled (see Animator.h); animators that pose on demand keep their
// pose until the scene is read (Settle). Created on first use, which the first animator
// to be enabled does. Main thread only.

#include "platform/core/Engine.h"

#include <vector>

namespace rt {

class Animator;

class AnimationSystem final : public System {
 public:
  void AnimationPass(float deltaTime) override;
  // Poses the skeletons whose animators pose on demand and have not been read since the pass.
  void Settle() override;

  void Add(Animator& animator);
  void Remove(Animator& animator);
  size_t AnimatorCount() const;

 private:
  std::vector<Animator*> animators_;  // null: removed during a pass, dropped after it
  bool passing_ = false;
};

}  // namespace rt
