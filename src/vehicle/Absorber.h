#pragma once
// An Absorber is a piece of the quad bike's suspension that wheels may hang on. The physics
// moves its arm (`body`, hinged to `connectedBody` by the scene's joint); late in every frame
// the absorber places its visible part after that motion and raises OnUpdade, on which the
// wheels below it place their pivots. Each kind of absorber supplies its own late-frame
// placement (AngularAbsorber: a swinging arm).
//
// An absorber without `connectedBody` does no late-frame work: it neither places itself nor
// notifies its wheels. The vehicle body switches every absorber on and off with itself.

#include "platform/core/Component.h"
#include "platform/core/Notification.h"
#include "platform/physics/Rigidbody.h"

namespace game {

class Absorber : public rt::Behaviour {
  RT_COMPONENT(Absorber, rt::Behaviour)
 public:
  // Raised late in the frame, once the absorber has placed itself; wheels subscribe.
  rt::Notification<> OnUpdade;
  rt::Ref<rt::Rigidbody> body;           // the arm's rigid body
  rt::Ref<rt::Rigidbody> connectedBody;  // what the arm is hinged to; missing: no late work

  // Places the absorber after the physics and raises OnUpdade.
  void LateUpdate() override = 0;

 protected:
  // Tells the wheels hanging on this absorber to place themselves.
  void CallUpdate();
};

}  // namespace game
