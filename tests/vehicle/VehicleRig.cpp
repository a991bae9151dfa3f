#include "VehicleRig.h"

namespace vehicletest {

RT_REGISTER(TestBike) {}

}  // namespace vehicletest
