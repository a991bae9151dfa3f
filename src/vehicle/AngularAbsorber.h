#pragma once
// An AngularAbsorber is one swinging suspension arm of the quad bike. Its arm body `body`
// swings on a sprung, damped, limited hinge to `connectedBody` (the scene's joint; the
// physics alone moves the arm). The absorber's own object is the visible arm: it sits at the
// hinge, and late in every frame it turns to look along the arm body, keeping its up side
// towards the vehicle's up (or away from it when the arm was mounted upside down), and then
// raises OnUpdade so that the wheels hanging on it place themselves after it.
//
// When enabled it finds the vehicle it belongs to and the Spring drawn for it (on the arm
// body's object) and attaches that spring: the spring's upper end to the steering it hangs
// below, or else to the vehicle, and its lower end to this arm. Its Parameters describe the
// arm's joint and body for set-up; nothing reads them during play.

#include "platform/core/Transform.h"
#include "platform/physics/HingeJoint.h"
#include "vehicle/Absorber.h"
#include "vehicle/Spring.h"

#include <string>

namespace game {

class AngularAbsorber : public Absorber {
  RT_COMPONENT(AngularAbsorber, Absorber)
 public:
  // Configuration of the arm's joint and body for set-up.
  struct Parameters {
    std::string name;  // name of the absorber object the record belongs to
    float torque = 0;  // spring strength of the arm's joint (N·m per radian)
    float damper = 0;  // damper of the arm's joint (N·m per radian per second)
    float limit = 0;   // swing either way from the mounted angle (degrees)
    float mass = 0;    // mass of the arm body (kg)

    // Equal when every tuning value is; the name is not compared.
    friend bool operator==(const Parameters& a, const Parameters& b) {
      return a.torque == b.torque && a.damper == b.damper && a.limit == b.limit && a.mass == b.mass;
    }
    friend bool operator!=(const Parameters& a, const Parameters& b) { return !(a == b); }

    RT_RECORD(Parameters) {
      RT_FIELD(name);
      RT_FIELD(torque);
      RT_FIELD(damper);
      RT_FIELD(limit);
      RT_FIELD(mass);
    }
  };

  rt::Ref<rt::HingeJoint> joint;  // the arm's hinge; set-up only
  rt::Ref<Spring> springDetail;   // the spring drawn for this arm; found when enabled
  float upDirection = 1;          // +1 mounted upright relative to the vehicle, -1 upside down
  Parameters parameters;
  Parameters oldParameters;     // set-up only
  rt::Ref<rt::Transform> root;  // the vehicle's object; found when enabled

  void OnEnable() override;
  void LateUpdate() override;
};

}  // namespace game
