#pragma once
// A ball-and-socket joint with limits, for limbs: holds its object's Rigidbody to a connected
// body (or to the world) at one pivot and lets it turn freely within limits, the way a
// shoulder or a hip does. How it is built and rebuilt is Joint's (Joint.h).
//
// Its frame, in this body's object frame: `axis` is the twist axis (the limb's length),
// `swingAxis` the first swing axis (made square to `axis`), and the second swing axis is
// square to both. The twist (turning about `axis`) stays within twistMin..twistMax; the swing
// (the tilt of `axis` away from where it started) stays within an ellipse of half-angles
// swing1Limit (turning about swingAxis) and swing2Limit (about the second axis). A limit of
// 0 locks that motion. Angles are degrees, positive as AngleAxis(angle, axis) turns this body
// relative to the connected one, all counted from the pose at creation.
//
// The limits are set at any time; the world applies them before the next step.

#include "platform/physics/Joint.h"

namespace rt {

class ConeTwistJoint : public Joint {
  RT_COMPONENT(ConeTwistJoint, Joint)
 public:
  Vec3 swingAxis() const { return swingAxis_; }
  float twistMin() const { return twistMin_; }
  float twistMax() const { return twistMax_; }
  float swing1Limit() const { return swing1Limit_; }
  float swing2Limit() const { return swing2Limit_; }
  void SetSwingAxis(Vec3 objectFrame) { SetAndNote(swingAxis_, objectFrame); }
  void SetTwistMin(float degrees) { SetAndNote(twistMin_, degrees); }
  void SetTwistMax(float degrees) { SetAndNote(twistMax_, degrees); }
  void SetSwing1Limit(float degrees) { SetAndNote(swing1Limit_, degrees); }
  void SetSwing2Limit(float degrees) { SetAndNote(swing2Limit_, degrees); }

 private:
  Vec3 swingAxis_{0, 1, 0};  // first swing axis (object frame of this body)
  float twistMin_ = -20;     // degrees, -180..180
  float twistMax_ = 20;      // degrees, twistMin..180
  float swing1Limit_ = 30;   // half-angle of the swing about swingAxis (degrees, 0..180)
  float swing2Limit_ = 30;   // half-angle of the swing about the second axis (degrees, 0..180)
};

}  // namespace rt
