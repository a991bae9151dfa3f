/*
 * Moves its object forward each frame until its range or lifetime is used up; enabling it restarts
 * both counts.
 */
#include "platform/shooter/Projectile.h"

#include "platform/shooter/ShooterEvents.h"

#include <algorithm>

namespace rt {

RT_REGISTER(Projectile) {
  RT_FIELD(speed);
  RT_FIELD(lifeTime);
  RT_FIELD(damage);
  RT_FIELD(range);
}

void Projectile::OnEnable() {
  age_ = 0;
  travelled_ = 0;
  ShooterEvents::Current().ProjectileFired.Raise(&gameObject());
}

void Projectile::Update() {
  // Cut to the distance left: 80 m/s over 0.02 s is 1.6 m, but 0.5 m if only that remains.
  const float step = std::min(speed * Time::DeltaTime(), std::max(range - travelled_, 0.0f));
  transform().Translate(vec::kForward * step);
  travelled_ += step;
  age_ += Time::DeltaTime();
  if (age_ >= lifeTime || travelled_ >= range) Destroy(&gameObject());
}

}  // namespace rt
