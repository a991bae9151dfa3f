/*
 * Registers an absorber's two bodies and raises its placement notification.
 */
#include "vehicle/Absorber.h"

namespace game {

RT_REGISTER(Absorber) {
  RT_FIELD(body);
  RT_FIELD(connectedBody);
}

void Absorber::CallUpdate() {
  if (!OnUpdade.Empty()) OnUpdade.Raise();
}

}  // namespace game
