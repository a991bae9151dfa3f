#include "platform/physics/ConeTwistJoint.h"

namespace rt {

RT_REGISTER(ConeTwistJoint) {
  RT_FIELD(swingAxis);
  RT_FIELD(twistMin);
  RT_FIELD(twistMax);
  RT_FIELD(swing1Limit);
  RT_FIELD(swing2Limit);
}

}  // namespace rt
