#include "platform/shooter/Projectile.h"

#include "platform/shooter/ShooterEvents.h"

namespace rt {

RT_REGISTER(Projectile) {
  RT_FIELD(speed);
  RT_FIELD(lifeTime);
  RT_FIELD(damage);
}

void Projectile::OnEnable() {
  age_ = 0;
  ShooterEvents::Current().ProjectileFired.Raise(&gameObject());
}

void Projectile::Update() {
  transform().Translate(vec::kForward * speed * Time::DeltaTime());
  age_ += Time::DeltaTime();
  if (age_ >= lifeTime) Destroy(&gameObject());
}

}  // namespace rt
