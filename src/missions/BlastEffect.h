#pragma once
// The look of a blast: a ball of fire that swells from a spark to full size and fades into
// its smoke within `lifetimeS`, drawn with the mesh renderers of its object and children.
// It animates its own object's scale and its renderers' own copies of their materials, so
// other objects drawn with the same materials are untouched; once faded it destroys its
// object. Every frame's work is a scale and a colour per renderer: nothing is allocated
// after Start.

#include "platform/core/Engine.h"
#include "platform/math/Math.h"

#include <vector>

namespace game {

class BlastEffect : public rt::Behaviour {
  RT_COMPONENT(BlastEffect, rt::Behaviour)
 public:
  float lifetimeS = 0.9f;    // from spark to gone (s)
  float startScale = 0.15f;  // share of full size at the spark
  float fadeFrom = 0.35f;    // share of the lifetime after which it starts to fade

  void Start() override;
  void Update() override;

  // Share of full size and of full opacity `ageS` seconds after the spark.
  float ScaleAt(float ageS) const;
  float OpacityAt(float ageS) const;

 private:
  struct Part {
    rt::Ref<rt::Component> renderer;  // a MeshRenderer
    float alpha = 1;                  // its material's own opacity
  };
  std::vector<Part> parts_;
  rt::Vec3 fullScale_{1, 1, 1};
  float ageS_ = 0;
};

}  // namespace game
