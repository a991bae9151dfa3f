#include "rider/VehicleResset.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "rider/CrashChecker.h"
#include "vehicle/VehicleUserController.h"

namespace game {

RT_REGISTER(VehicleResset) {
  RT_OP(StartCheck);
  RT_OP(Check);
}

void VehicleResset::Awake() {
  // A vehicle acts on its own crash checkers only: a reset here must not hand another
  // vehicle's rider its control back.
  crashCheckers.clear();
  for (CrashChecker* c : gameObject().GetComponentsInChildren<CrashChecker>(true)) crashCheckers.emplace_back(c);
  checkPosition = transform().Position();
  checkRotation = transform().Rotation();
  switchedOff_.reserve(gameObject().GetComponentsInChildren<rt::Collider>(true).size());
}

void VehicleResset::OnEnable() {
  StartSequence("StartCheck", StartCheck(), true);
}

bool VehicleResset::Dead() const {
  const auto* controller = GetComponent<VehicleUserController>();
  return controller && controller->isDead;
}

rt::Sequence VehicleResset::StartCheck() {
  for (;;) {
    co_await rt::WaitSeconds(kCheckEveryS);
    const float u = Upright();
    if (u < kTippedBelow) {
      co_await Check();
    } else if (u > kRecordAbove) {
      checkPosition = transform().Position();
      checkRotation = transform().Rotation();
    }
  }
}

rt::Sequence VehicleResset::Check() {
  // Tipped at two looks 2 s apart: it is not getting up by itself.
  co_await rt::WaitSeconds(kConfirmAfterS);
  if (Upright() < kTippedBelow && !Dead()) Resset();
}

void VehicleResset::Resset() {
  TriggerColliders(false);
  transform().SetPosition(checkPosition + kLiftM * rt::vec::kUp);
  transform().SetRotation(checkRotation);
  for (auto& c : crashCheckers) {
    if (CrashChecker* checker = c.Get()) StartSequence("Resset", checker->Resset());
  }
  TriggerColliders(true);
}

void VehicleResset::TriggerColliders(bool isOn) {
  // Off for the move, then back to what each was: the rider's switched-off ragdoll stays off.
  if (!isOn) {
    switchedOff_.clear();
    for (rt::Collider* c : gameObject().GetComponentsInChildren<rt::Collider>(true)) {
      if (!c->IsEnabled()) continue;
      c->SetEnabled(false);
      switchedOff_.emplace_back(c);
    }
    return;
  }
  for (auto& c : switchedOff_) {
    if (rt::Collider* collider = c.Get()) collider->SetEnabled(true);
  }
  switchedOff_.clear();
}

void VehicleResset::OnTriggerEnter(rt::Collider& other) {
  if (other.CompareTag("terrainTree")) rt::Log("Collided with tree");
}

}  // namespace game
