/*
 * Registers the swing axis and angle limits; the setters in the header pass changes on through
 * Joint.
 */
#include "platform/physics/ConeTwistJoint.h"

namespace rt {

RT_REGISTER(ConeTwistJoint) {
  t.Field<&ConeTwistJoint::swingAxis_>("swingAxis");
  t.Field<&ConeTwistJoint::twistMin_>("twistMin");
  t.Field<&ConeTwistJoint::twistMax_>("twistMax");
  t.Field<&ConeTwistJoint::swing1Limit_>("swing1Limit");
  t.Field<&ConeTwistJoint::swing2Limit_>("swing2Limit");
}

}  // namespace rt
