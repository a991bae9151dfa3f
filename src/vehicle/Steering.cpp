#include "vehicle/Steering.h"

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"


namespace game {

RT_REGISTER(Steering) {
  RT_FIELD(parameters);
  RT_OP(Rotate);
  RT_OP(Normalize);
}

void Steering::OnEnable() {
  driftFactor = 1;
  rotationX = transform().LocalEulerAngles().x;
}

void Steering::Update() {
  // The handlebar is turned again only when the angle changed or something else turned it.
  rt::Transform& t = transform();
  if (shownAt_ != 0 && t.ChangeStamp() == shownAt_ && rt::SameBits(shownX_, rotationX) &&
      rt::SameBits(shownZ_, rotation)) {
    return;
  }
  t.SetLocalEulerAngles({rotationX, 0, rotation});
  shownAt_ = t.ChangeStamp();
  shownX_ = rotationX;
  shownZ_ = rotation;
}

void Steering::Rotate(float unitSpeed) {
  const float u = rt::Clamp(unitSpeed, -1.0f, 1.0f);
  rotation += rt::Time::FixedDeltaTime() * u * driftFactor * parameters.velocity;
  rotation = rt::Clamp(rotation, -parameters.limit, parameters.limit);
}

void Steering::Normalize() {
  // Half the steering rate, whatever the drift factor; a step larger than the snap window
  // can jump across it, which the lock clamp below still bounds.
  const float dt = rt::Time::FixedDeltaTime();
  if (rotation > 1)
    rotation += parameters.velocity * -0.5f * dt;
  else if (rotation < -1)
    rotation += parameters.velocity * 0.5f * dt;
  else
    rotation = 0;
  rotation = rt::Clamp(rotation, -parameters.limit, parameters.limit);
}

}  // namespace game
