#pragma once
// QuadBike is the game's concrete vehicle: the Vehicle body of the quad bike, whose wheels
// hang on swinging arms (AngularAbsorber), each with a spring drawn between the frame and the
// arm. During play it is the Vehicle and nothing more; what it adds is for set-up: the list of
// its angular absorbers and their joint configuration, entry i of one list belonging to entry
// i of the other, collected from the hierarchy by name and kept in the scene.

#include "vehicle/AngularAbsorber.h"
#include "vehicle/Vehicle.h"

#include <vector>

namespace game {

class QuadBike : public Vehicle {
  RT_COMPONENT(QuadBike, Vehicle)
 public:
  std::vector<AngularAbsorber::Parameters> angularAbsorbersParameters;  // entry i: angularAbsorbers[i]
  std::vector<rt::Ref<AngularAbsorber>> angularAbsorbers;

  // Set-up: takes the given arms (adding an AngularAbsorber where one is missing), their
  // springs' parts where a spring is given, and their parameters.
  void TryToSetAngularAbsorbersFromEditorWindow(const std::vector<rt::Transform*>& absorbers,
                                                const std::vector<Spring*>& absorbersSprings,
                                                const std::vector<AngularAbsorber::Parameters>& absorberParameters);

 protected:
  // Set-up: collects every object named "...AngularAbsorber..." (but not "...Joint...") below
  // the bike, in hierarchy order, adding an AngularAbsorber where one is missing.
  void SetAbsorbers() override;
  // Set-up: copies the parameters list into the absorbers, naming each record after its object.
  void UpdateAbsorbers() override;
};

}  // namespace game
