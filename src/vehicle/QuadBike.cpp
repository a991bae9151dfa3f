#include "vehicle/QuadBike.h"

namespace game {

RT_REGISTER(QuadBike) {}

}  // namespace game
