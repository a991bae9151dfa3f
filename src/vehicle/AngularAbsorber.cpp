#include "vehicle/AngularAbsorber.h"

#include "platform/core/GameObject.h"
#include "vehicle/Steering.h"
#include "vehicle/Vehicle.h"

namespace game {

RT_REGISTER(AngularAbsorber) {
  RT_FIELD(joint);
  RT_FIELD(parameters);
  RT_FIELD(oldParameters);
}

void AngularAbsorber::OnEnable() {
  Vehicle* vehicle = gameObject().GetComponentInParent<Vehicle>();
  root = vehicle ? &vehicle->transform() : nullptr;
  springDetail = body ? body->GetComponent<Spring>() : nullptr;
  // An arm whose up side faces away from the vehicle's keeps it that way when it turns; one
  // on its side counts as upright (within rounding: a quarter turn leaves a dot of -4e-8).
  constexpr float kPerpendicular = 1e-6f;
  upDirection = root && rt::Dot(transform().Up(), root->Up()) < -kPerpendicular ? -1.0f : 1.0f;

  Spring* spring = springDetail.Get();
  if (!spring || !connectedBody) return;
  // The spring's top is mounted on the steering it hangs below, else on the frame.
  rt::Transform* top = root.Get();
  if (Steering* s = gameObject().GetComponentInParent<Steering>()) top = &s->transform();
  spring->SetParent(top, &transform());
}

void AngularAbsorber::LateUpdate() {
  if (!connectedBody) return;
  if (rt::Rigidbody* arm = body.Get(); arm && root) {
    rt::Transform& t = transform();
    t.LookAt(t.Position() + arm->transform().Forward(), root->Up() * upDirection);
  }
  CallUpdate();
}

}  // namespace game
