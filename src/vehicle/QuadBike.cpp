/*
 * Pairs the quad bike's swinging arms with their joint configuration during set-up. The two lists
 * are rebuilt together, either by searching the hierarchy or from arms handed in, and
 * UpdateAbsorbers later writes the records back into the components. Both ways of building skip an
 * arm in both lists at once, so an index means the same arm in each.
 */
#include "vehicle/QuadBike.h"

#include "platform/core/GameObject.h"

#include <string>

namespace game {

namespace {

// Reuses a component already on the object, so running set-up again does not stack a second one.
AngularAbsorber& AbsorberOn(rt::GameObject& object) {
  if (auto* found = object.GetComponent<AngularAbsorber>()) return *found;
  return *object.AddComponent<AngularAbsorber>();
}

}  // namespace

RT_REGISTER(QuadBike) {
  RT_FIELD(angularAbsorbersParameters);
  RT_FIELD(angularAbsorbers);
}

void QuadBike::SetAbsorbers() {
  angularAbsorbers.clear();
  angularAbsorbersParameters.clear();
  // Gathered first: adding absorbers must not disturb the walk over the hierarchy.
  const std::vector<rt::Transform*> parts = gameObject().GetComponentsInChildren<rt::Transform>();
  for (rt::Transform* t : parts) {
    const std::string& name = t->Name();
    // The Joint test wins: "AngularAbsorberJoint" is skipped although it also contains the wanted
    // word.
    if (name.find("Joint") != std::string::npos || name.find("AngularAbsorber") == std::string::npos) continue;
    AngularAbsorber& absorber = AbsorberOn(t->gameObject());
    angularAbsorbers.emplace_back(&absorber);
    angularAbsorbersParameters.push_back(absorber.parameters);
  }
}

void QuadBike::UpdateAbsorbers() {
  // Stops at the shorter list, since fewer records than arms may have been handed in; the arms
  // left over keep their own parameters.
  for (size_t i = 0; i < angularAbsorbers.size() && i < angularAbsorbersParameters.size(); ++i) {
    AngularAbsorber* absorber = angularAbsorbers[i].Get();
    if (!absorber) continue;
    absorber->parameters = angularAbsorbersParameters[i];
    if (angularAbsorbersParameters[i].name != absorber->Name()) angularAbsorbersParameters[i].name = absorber->Name();
  }
}

void QuadBike::TryToSetAngularAbsorbersFromEditorWindow(
    const std::vector<rt::Transform*>& absorbers, const std::vector<Spring*>& absorbersSprings,
    const std::vector<AngularAbsorber::Parameters>& absorberParameters) {
  if (absorbers.empty()) return;
  angularAbsorbers.clear();
  angularAbsorbersParameters.clear();
  for (size_t i = 0; i < absorbers.size(); ++i) {
    // A null arm drops out together with its record: from arms A, null, C and three records, the
    // lists keep A and C with records 0 and 2.
    if (!absorbers[i]) continue;
    AngularAbsorber& absorber = AbsorberOn(absorbers[i]->gameObject());
    const Spring* given = i < absorbersSprings.size() ? absorbersSprings[i] : nullptr;
    if (Spring* drawn = absorber.springDetail.Get(); given && drawn) {
      drawn->TryToSetFromEditorWindow(given->springDownDetail.Get(), given->springUpDetail.Get(),
                                      given->downPivot.Get(), given->upPivot.Get(), given->spring.Get());
    }
    angularAbsorbers.emplace_back(&absorber);
    if (i < absorberParameters.size()) angularAbsorbersParameters.push_back(absorberParameters[i]);
  }
}

}  // namespace game
