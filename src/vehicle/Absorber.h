#pragma once
// An Absorber is a piece of the visual suspension that wheels may hang on: late in every
// frame it places itself after the physics has moved the bodies and raises OnUpdade, on
// which the wheels below it place their pivots.
//
// Only the part the body and the wheels rely on is here: the component type (the body
// switches every absorber on and off with itself) and its late-frame notification. The
// suspension work fills in the absorbers themselves (their arms, springs and parameters)
// and raises OnUpdade once they have placed themselves.

#include "platform/core/Component.h"
#include "platform/core/Notification.h"

namespace game {

class Absorber : public rt::Behaviour {
  RT_COMPONENT(Absorber, rt::Behaviour)
 public:
  // Raised late in the frame, once the absorber has placed itself; wheels subscribe.
  rt::Notification<> OnUpdade;
};

}  // namespace game
