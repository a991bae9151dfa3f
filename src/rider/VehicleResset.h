#pragma once
// VehicleResset puts a vehicle that stays on its side or upside down back on its wheels. It
// sits on the vehicle's root object. Every 3 s it looks at the vehicle's up·world up: above
// 0.5 it remembers the pose as the last clearly upright one; below 0.2 it looks again 2 s
// later and, if the vehicle is still tipped, puts it at the remembered pose, 2 m higher, with
// its colliders off for the move, and runs the recovery of the vehicle's crash checkers so a
// crashed rider gets control back at once. Until a pose has been seen upright the remembered
// pose is the one the vehicle had when it was created. A dead vehicle is left where it lies.
//
// The check runs for as long as the component is enabled and its object active; the crash
// checkers' recoveries it starts run on it.

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

#include <vector>

namespace rt {
class Collider;
}

namespace game {

class CrashChecker;

class VehicleResset : public rt::Behaviour {
  RT_COMPONENT(VehicleResset, rt::Behaviour)
 public:
  static constexpr float kCheckEveryS = 3;    // between looks (s)
  static constexpr float kConfirmAfterS = 2;  // from a tipped look to the second one (s)
  static constexpr float kTippedBelow = 0.2f; // up·world up below this: tipped
  static constexpr float kRecordAbove = 0.5f; // up·world up above this: a pose worth remembering
  static constexpr float kLiftM = 2;          // how far above the remembered pose it is put (m)

  void Awake() override;
  void OnEnable() override;
  void OnTriggerEnter(rt::Collider& other) override;

 private:
  rt::Sequence StartCheck();
  rt::Sequence Check();
  void Resset();
  void TriggerColliders(bool isOn);
  float Upright() const { return rt::Dot(transform().Up(), rt::vec::kUp); }
  bool Dead() const;

  std::vector<rt::Ref<CrashChecker>> crashCheckers;  // the vehicle's, on creation
  rt::Vec3 checkPosition{0, 0, 0};                   // last clearly upright pose (m, world)
  rt::Quat checkRotation{1, 0, 0, 0};
  std::vector<rt::Ref<rt::Collider>> switchedOff_;  // what TriggerColliders(false) turned off
};

}  // namespace game
