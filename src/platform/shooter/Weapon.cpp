/*
 * Lists a gun's fields for the type registry and adds no behaviour.
 */
#include "platform/shooter/Weapon.h"

namespace rt {

RT_REGISTER(Weapon) {
  RT_FIELD(weaponNumber);
  RT_FIELD(damage);
  RT_FIELD(fireRate);
  RT_FIELD(range);
  RT_FIELD(holsterModel);
  RT_FIELD(projectile);
}

}  // namespace rt
