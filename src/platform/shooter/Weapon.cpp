#include "platform/shooter/Weapon.h"

namespace rt {

RT_REGISTER(Weapon) {
  RT_FIELD(weaponNumber);
  RT_FIELD(damage);
  RT_FIELD(holsterModel);
}

}  // namespace rt
