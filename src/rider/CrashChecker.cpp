#include "rider/CrashChecker.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderer.h"
#include "rider/Driver.h"
#include "rider/DriverPhysics.h"
#include "vehicle/Vehicle.h"
#include "vehicle/VehicleUserController.h"

namespace game {

RT_REGISTER(CrashChecker) {
  RT_FIELD(Player);
  RT_OP(Resset);
  RT_OP(MakeTransparent);
  RT_OP(WaitAndResset);
  RT_OP(WaitAndActivate);
}

void CrashChecker::Awake() {
  const VehicleUserController* controller = gameObject().GetComponentInParent<VehicleUserController>();
  const Vehicle* carrier = controller ? controller->vehicle.Get() : nullptr;
  Player = carrier ? &carrier->transform() : nullptr;

  // Only what lies outside the vehicle can set the checker off.
  checker = GetComponent<rt::Collider>();
  rt::GameObject* vehicleObject = Player ? &Player->gameObject() : nullptr;
  if (rt::Collider* own = checker.Get(); own && vehicleObject) {
    for (rt::Collider* part : vehicleObject->GetComponentsInChildren<rt::Collider>(true)) {
      if (part != own) rt::Physics::IgnoreCollision(*own, *part);
    }
  }
  isActive = true;
  seatPosition_ = transform().LocalPosition();
  seatRotation_ = transform().LocalRotation();

  if (!vehicleObject) return;
  renders.clear();
  for (rt::Renderer* r : vehicleObject->GetComponentsInChildren<rt::Renderer>(true)) renders.emplace_back(r);
  driver = vehicleObject->GetComponentInChildren<Driver>(true);
  vehicle = vehicleObject->GetComponentInChildren<Vehicle>(true);
  driverPhysics = vehicleObject->GetComponentInChildren<DriverPhysics>(true);
}

void CrashChecker::FixedUpdate() {
  // A free body does not follow its parent: the checker is put back on its place on the
  // rider before every step, so it meets what the rider would meet.
  rt::Rigidbody* body = body_.Get();
  if (!body) body_ = body = GetComponent<rt::Rigidbody>();
  const rt::Transform* rider = transform().Parent();
  if (!body || body->isKinematic() || !rider) return;
  body->MovePosition(rider->TransformPoint(seatPosition_));
  body->MoveRotation(rider->Rotation() * seatRotation_);
}

float CrashChecker::Upright() const {
  const Vehicle* v = vehicle.Get();
  return v ? rt::Dot(v->transform().Up(), rt::vec::kUp) : 1.0f;
}

void CrashChecker::OnCollisionEnter(const rt::Collision&) {
  if (!isActive) return;
  isActive = false;
  Driver* rider = driver.Get();
  VehicleUserController* controller = rider ? rider->vehicleController.Get() : nullptr;
  if (!controller) {
    SetEnabled(false);
    return;
  }
  // The rider has lost the vehicle: nothing the player or the chase asks reaches it now.
  controller->StopControl();
  controller->SetEnabled(false);
  StartSequence("WaitAndResset", WaitAndResset(), true);
  if (rt::Collider* own = checker.Get()) own->SetEnabled(false);
  if (auto* body = GetComponent<rt::Rigidbody>()) body->SetIsKinematic(true);
  rider->ActivatePhysics();
}

rt::Sequence CrashChecker::WaitAndResset() {
  co_await rt::WaitSeconds(kRecoverAfterS);
  const VehicleUserController* controller = Player ? Player->gameObject().GetComponent<VehicleUserController>() : nullptr;
  if (!isActive && controller && !controller->isDead) co_await Resset();
}

rt::Sequence CrashChecker::WaitAndActivate() {
  co_await rt::WaitSeconds(kRearmAfterS);
  isActive = true;
}

rt::Sequence CrashChecker::Resset() {
  return Recover(rt::Ref<CrashChecker>(this));
}

// Run by this checker or by a VehicleResset: the checker is reached through a handle, so a
// recovery outliving it ends quietly.
rt::Sequence CrashChecker::Recover(rt::Ref<CrashChecker> self) {
  if (!self || self->isActive) co_return;
  while (self && self->Upright() < kUprightFrom) co_await rt::NextFrame();
  if (self) self->GiveControlBack();
}

void CrashChecker::GiveControlBack() {
  StartSequence("WaitAndActivate", WaitAndActivate(), true);
  Driver* rider = driver.Get();
  if (VehicleUserController* controller = rider ? rider->vehicleController.Get() : nullptr) {
    controller->StopControl();
    controller->SetEnabled(true);
  }
  if (rt::Collider* own = checker.Get()) own->SetEnabled(true);
  if (auto* body = GetComponent<rt::Rigidbody>()) body->SetIsKinematic(false);
  if (DriverPhysics* physics = driverPhysics.Get()) physics->SetActive(false, false);
  rt::Log("Reset Awake Called");
}

void CrashChecker::MakeTransparent(bool value) {
  // The materials are shared: everything drawn with them turns with the vehicle.
  for (auto& r : renders) {
    rt::Renderer* renderer = r.Get();
    if (rt::Material* m = renderer ? renderer->sharedMaterial() : nullptr) m->color.a = value ? 1.0f : 0.0f;
  }
}

}  // namespace game
