#pragma once
// Carries a load under a hook (a point on a helicopter) while the load's body is kinematic:
// late in every frame the load takes the hook's world position and rotation, so the physics
// world moves the held body with whatever carries the hook. Once the body turns dynamic (the
// drop) the sling lets go for good and physics alone moves the load. The load is never a
// child of its carrier, so the carrier may fly off or be switched off without taking it along.

#include "platform/core/Engine.h"

namespace game {

class CargoSling : public rt::Behaviour {
  RT_COMPONENT(CargoSling, rt::Behaviour)
 public:
  rt::Ref<rt::Transform> hook;  // where the load hangs (world placement followed)

  void LateUpdate() override;

  bool Holding() const { return holding_; }

 private:
  bool holding_ = true;
};

}  // namespace game
