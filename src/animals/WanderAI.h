#pragma once
// A free wanderer: it walks forward with the object's own character mover (which adds
// gravity, so it keeps to the ground it stands on) and drifts its heading at random. Every
// `directionChangeInterval` seconds, the first time as it is created, it picks a new heading
// within `maxHeadingChange` either side of its current yaw; every frame it eases its Euler
// angles towards (0, heading, 0) by frame time x `directionChangeInterval` of the way, so the
// interval also sets how briskly it turns.
//
// The heading is kept as chosen, not wrapped (a yaw of 350 may give 375); the ease reads the
// current angles as the equivalent ones nearest the heading, so it always turns the short way
// round and stays level. The heading sequence runs on the frame loop and ends with the object.

#include "animals/DebugLines.h"
#include "platform/core/Engine.h"
#include "platform/core/Sequence.h"
#include "platform/physics/CharacterController.h"

#include <vector>

namespace game {

class WanderAI : public rt::Behaviour {
  RT_COMPONENT(WanderAI, rt::Behaviour)
 public:
  float speed = 5;                    // walking speed (m/s)
  float directionChangeInterval = 1;  // s between heading changes; also the turning rate (1/s)
  float maxHeadingChange = 30;        // largest change of heading per change, either way (degrees)

 private:
  rt::Ref<rt::CharacterController> controller;  // the object's own mover

 public:
  float heading = 0;  // last chosen heading: yaw in degrees, not wrapped

 private:
  rt::Vec3 targetRotation{0, 0, 0};  // Euler angles to turn toward (degrees)

 public:
  void Awake() override;
  void Update() override;

  // Turns at once to face compass yaw `yawDegrees` and holds it as the heading until the next
  // change: a startled wanderer doubles back rather than easing round.
  void TurnTo(float yawDegrees);

  rt::Vec3 TargetRotation() const { return targetRotation; }

  // A line along the way it faces and one along its heading, each 2 m long.
  void AppendDebugLines(std::vector<DebugLine>& lines) const;

 private:
  rt::Sequence NewHeading();
  void NewHeadingRoutine();

  bool reportedMissingMover_ = false;
  // The object's rotation and its Euler angles (degrees) as last worked out in Update.
  bool anglesKnown_ = false;
  rt::Quat anglesOf_{1, 0, 0, 0};
  rt::Vec3 angles_{0, 0, 0};
};

}  // namespace game
