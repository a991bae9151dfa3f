#pragma once
// Steering holds the vehicle's steering angle and turns the handlebar object to it.
//
// The angle `rotation` (degrees, within ±parameters.limit; the bundled quad bike turns left
// for positive angles, as its driving controller's mirrored steering expects) changes only
// in the fixed step, through Rotate while the rider steers and Normalize while they do not
// (the vehicle body calls them). Every frame the component
// shows the latest angle by turning its object about its own local Z axis, keeping the X
// tilt the object had when enabled. The steered wheels read the angle in their fixed step
// and turn their hubs to it. Disabling the component freezes the handlebar; the angle keeps
// its value.

#include "platform/core/Component.h"

#include <cstdint>
#include <string>

namespace game {

class Steering : public rt::Behaviour {
  RT_COMPONENT(Steering, rt::Behaviour)
 public:
  // Steering configuration, shared with the steered wheels' steering joints.
  struct Parameters {
    std::string name;    // name of the steering object the record belongs to
    float torque = 0;    // spring strength of the wheels' steering joints (N·m per radian)
    float velocity = 0;  // steering rate at full command (degrees per second)
    float damper = 0;    // damper of the wheels' steering joints (N·m per radian per second)
    float limit = 0;     // largest steering angle either way (degrees, > 0)
    float mass = 0;      // mass of a steered wheel's hub body (kg), applied by set-up

    // Equal when every tuning value is; the name is not compared.
    friend bool operator==(const Parameters& a, const Parameters& b) {
      return a.torque == b.torque && a.velocity == b.velocity && a.damper == b.damper && a.limit == b.limit &&
             a.mass == b.mass;
    }
    friend bool operator!=(const Parameters& a, const Parameters& b) { return !(a == b); }

    RT_RECORD(Parameters) {
      RT_FIELD(name);
      RT_FIELD(torque);
      RT_FIELD(velocity);
      RT_FIELD(damper);
      RT_FIELD(limit);
      RT_FIELD(mass);
    }
  };

  Parameters parameters;
  float rotationX = 0;    // the object's local X angle, kept while steering (degrees, 0..360)
  float rotation = 0;     // current steering angle (degrees, within ±limit); run time
  float driftFactor = 1;  // multiplier of the steering rate; back to 1 on every enabling

  // The angle as a fraction of full lock (-1..1). Undefined for a limit of 0.
  float rotationUnit() const { return rotation / parameters.limit; }

  // Moves the angle at `unitSpeed` (clamped to -1..1) of the steering rate for one fixed step.
  void Rotate(float unitSpeed);
  // Returns the angle towards straight ahead at half the steering rate for one fixed step,
  // snapping to 0 within ±1 degree.
  void Normalize();

  void OnEnable() override;
  void Update() override;

 private:
  // What the handlebar shows: the angles it was last turned to and the stamp that write left
  // (0: not turned yet).
  uint64_t shownAt_ = 0;
  float shownX_ = 0;  // degrees
  float shownZ_ = 0;  // degrees
};

}  // namespace game
