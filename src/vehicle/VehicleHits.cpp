// Weapon hits on a vehicle's hit zones damage the vehicle: a struck collider whose object's
// tag contains "Quad" and also "Head" or "Body" takes the hit's damage to the
// VehicleUserController of the object's top-level object. The animals take the zones
// without "Quad", so a hit goes to one side only.

#include "platform/core/GameObject.h"
#include "platform/shooter/HitRouting.h"
#include "vehicle/VehicleUserController.h"

namespace game {

namespace {

bool DamageVehicle(const rt::WeaponHit& hit) {
  const std::string& tag = hit.struck->tag;
  const bool zone = rt::HitRouting::TagHas(tag, "Head") || rt::HitRouting::TagHas(tag, "Body");
  if (!zone || !rt::HitRouting::TagHas(tag, "Quad")) return false;
  auto* controller = hit.struck->transform().Root()->gameObject().GetComponent<VehicleUserController>();
  if (!controller) return false;
  controller->Damage(hit.damage);
  return true;
}

}  // namespace

void RouteHitsToVehicles() {
  rt::HitRouting& routing = rt::HitRouting::Current();
  if (!routing.IsRegistered("vehicles")) routing.Register("vehicles", &DamageVehicle);
}

}  // namespace game
