/*
 * Pairs each driving input kind's name with its number for reflection.
 */
#include "vehicle/VehiclesInputType.h"

#include <array>

namespace game {

namespace {
// Numbers must match the enumerators' values.
constexpr std::array<rt::EnumEntry, 7> kEntries = {{
    {"Gas", 1},
    {"BackGas", 2},
    {"FrontBrake", 3},
    {"BackBrake", 4},
    {"LeftSteering", 5},
    {"RightSteering", 6},
    {"ForceAccelerate", 7},
}};
}  // namespace

std::span<const rt::EnumEntry> EnumEntries(VehiclesInputType) {
  // The span stays valid because the table is static.
  return kEntries;
}

}  // namespace game
