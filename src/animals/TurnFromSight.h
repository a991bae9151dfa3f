#pragma once
// A wanderer that turns its back on whatever its sight cone lists. With the stones of its
// meadow's wall on the cone's target layers it keeps to the meadow, doubling back whenever it
// sees the wall ahead; with a hunter's layer on them it runs from the hunter it catches sight
// of. Of several targets seen, the nearest (measured on the ground) decides.
//
// It reads the object's own LineOfSight and steers the object's own WanderAI; it owns
// nothing and writes only the wanderer's heading, every frame on which the sight's last
// search listed something.

#include "platform/core/Engine.h"

namespace game {

class LineOfSight;
class WanderAI;

class TurnFromSight : public rt::Behaviour {
  RT_COMPONENT(TurnFromSight, rt::Behaviour)
 public:
  void Awake() override;
  void Update() override;

 private:
  rt::Ref<LineOfSight> sight;     // the object's own sensor
  rt::Ref<WanderAI> wanderer;     // the object's own wanderer
};

}  // namespace game
