#pragma once
// The shooter framework's hit effect: shows an impact where a shot struck an object, then
// raises ShooterEvents::HitEffectShown with the struck object (the effect is placed first).
// Apply does that for a weapon hit and then hands the hit to HitRouting, which takes the
// damage to whatever owns the struck object; a hit without damage is shown and goes no further.

#include "platform/core/Engine.h"
#include "platform/shooter/HitRouting.h"

namespace rt {

class HitEffect : public Behaviour {
  RT_COMPONENT(HitEffect, Behaviour)
 public:
  float showSeconds = 0.5f;  // how long the impact marker stays (s)

  // Places the impact marker at `point` (world) facing `normal` on the struck object.
  void Show(GameObject& struck, Vec3 point, Vec3 normal);
  // Shows the hit (as Show) and routes its damage; returns how many handlers took it.
  int Apply(const WeaponHit& hit);
  int ShownCount() const { return shown_; }

 private:
  int shown_ = 0;
};

}  // namespace rt
