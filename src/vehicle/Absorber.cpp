#include "vehicle/Absorber.h"

namespace game {

RT_REGISTER(Absorber) {}

}  // namespace game
