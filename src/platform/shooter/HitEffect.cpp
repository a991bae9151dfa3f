#include "platform/shooter/HitEffect.h"

#include "platform/shooter/ShooterEvents.h"

namespace rt {

RT_REGISTER(HitEffect) { RT_FIELD(showSeconds); }

void HitEffect::Show(GameObject& struck, Vec3 point, Vec3 normal) {
  GameObject* marker = CreateObject("Impact");
  marker->transform().SetPositionAndRotation(point, LookRotation(normal));
  Destroy(marker, showSeconds);
  ++shown_;
  ShooterEvents::Current().HitEffectShown.Raise(&struck);
}

int HitEffect::Apply(const WeaponHit& hit) {
  if (!hit.struck) return 0;
  Show(*hit.struck, hit.point, hit.normal);
  // A harmless shot (a gun at damage 0) is seen and heard but hurts nothing.
  if (hit.damage <= 0) return 0;
  return HitRouting::Current().Route(hit);
}

}  // namespace rt
