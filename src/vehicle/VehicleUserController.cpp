#include "vehicle/VehicleUserController.h"

namespace game {

RT_REGISTER(VehicleUserController) {}

}  // namespace game
