#include "missions/CargoSling.h"

#include "platform/physics/Rigidbody.h"

namespace game {

RT_REGISTER(CargoSling) { RT_FIELD(hook); }

void CargoSling::LateUpdate() {
  if (!holding_ || !hook) return;
  const rt::Rigidbody* body = GetComponent<rt::Rigidbody>();
  // A load without a body, or one already falling, is not held.
  if (!body || !body->isKinematic()) {
    holding_ = false;
    return;
  }
  transform().SetPositionAndRotation(hook->Position(), hook->Rotation());
}

}  // namespace game
