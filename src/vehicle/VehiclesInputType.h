#pragma once
// The kinds of driving input: what an on-screen button stands for, and what the driving
// controller announces on OnInput for each command it issues. There is no value 0.

#include "platform/core/Reflection.h"

#include <functional>
#include <span>

namespace game {

enum class VehiclesInputType : int {
  Gas = 1,
  BackGas = 2,
  FrontBrake = 3,
  BackBrake = 4,
  LeftSteering = 5,
  RightSteering = 6,
  ForceAccelerate = 7,
};

// Listens to one kind of driving input.
using VehicleInputHandler = std::function<void(VehiclesInputType inputType)>;

// Lets components hold the kind in scene files ("inputType": "FrontBrake").
std::span<const rt::EnumEntry> EnumEntries(VehiclesInputType);

}  // namespace game
