/*
 * Registers the rig's two test components so the engine can create them.
 */
#include "VehicleRig.h"

namespace vehicletest {

RT_REGISTER(TestBike) {}
RT_REGISTER(PassiveController) {}

}  // namespace vehicletest
