// Weapon hits on an animal's hit zones damage the animal: a struck collider whose object's tag
// contains "Head" or "Body" (and not "Quad", which marks the vehicles' zones) takes the hit's
// damage to the CustomAI of the object's top-level object.

#include "animals/CustomAI.h"
#include "platform/shooter/HitRouting.h"

namespace game {

namespace {

bool DamageAnimal(const rt::WeaponHit& hit) {
  const std::string& tag = hit.struck->tag;
  const bool zone = rt::HitRouting::TagHas(tag, "Head") || rt::HitRouting::TagHas(tag, "Body");
  if (!zone || rt::HitRouting::TagHas(tag, "Quad")) return false;
  CustomAI* animal = hit.struck->transform().Root()->gameObject().GetComponent<CustomAI>();
  if (!animal) return false;
  animal->Damage(hit.damage);
  return true;
}

}  // namespace

void RouteHitsToAnimals() {
  rt::HitRouting& routing = rt::HitRouting::Current();
  if (!routing.IsRegistered("animals")) routing.Register("animals", &DamageAnimal);
}

}  // namespace game
