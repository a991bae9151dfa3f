#pragma once
// QuadBike is the game's concrete vehicle: the Vehicle body of the quad bike.
//
// The quad bike's angular absorbers (its visual suspension) are still to come: SetAbsorbers
// and UpdateAbsorbers do nothing yet, and its wheels hang directly on the body, placing
// themselves on the body's late-frame notification. The suspension work fills these two
// operations and adds the absorbers' fields.

#include "vehicle/Vehicle.h"

namespace game {

class QuadBike : public Vehicle {
  RT_COMPONENT(QuadBike, Vehicle)
 protected:
  // Set-up of the angular absorbers; filled in with the suspension.
  void SetAbsorbers() override {}
  void UpdateAbsorbers() override {}
};

}  // namespace game
