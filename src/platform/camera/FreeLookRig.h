#pragma once
// A free-look camera rig: the rig's object follows a target's position and turns about the
// world's up axis with the look input's x; a pivot child tilts with its y, and the camera sits
// under the pivot, so the camera circles the target at the pivot's offset. A cut-scene camera
// may sit under a rig: whoever hands control back switches the rig's object off, not only the
// camera's.
//
// The rig writes only its own placement and the pivot's local rotation, late in the frame
// after whatever moves the target. Look input is the "Mouse X" / "Mouse Y" axes (when
// `readMouse`) plus the track pad's output (when one is set). Without a target the rig stays
// where it is and still turns. Its yaw is taken from its placement when it starts.

#include "platform/core/Engine.h"
#include "platform/input/TouchTrackPad.h"

namespace rt {

class FreeLookRig : public Behaviour {
  RT_COMPONENT(FreeLookRig, Behaviour)
 public:
  Ref<Transform> target;             // followed position; empty: the rig stays put
  Ref<Transform> pivot;              // the tilting child; empty: the rig's first child
  Ref<TouchTrackPad> trackPad;       // extra look input on touch screens; may be empty
  bool readMouse = true;             // "Mouse X" / "Mouse Y" turn the rig
  float followSharpness = 5.0f;      // 1/s: share of the distance to the target closed per second; 0 stays
  float turnDegPerUnit = 15.0f;      // degrees turned or tilted per unit of look input
  float tiltUpLimitDeg = 75.0f;      // largest tilt, looking down at the target (degrees, + down)
  float tiltDownLimitDeg = 45.0f;    // largest tilt the other way, looking up (degrees)

  void Start() override;
  void LateUpdate() override;

  float YawDeg() const { return yawDeg_; }    // about world up, 0 along +z (degrees)
  float TiltDeg() const { return tiltDeg_; }  // pivot's tilt, + looks down (degrees)
  // Turns by `lookInput` (x turns right, y looks up) as if it came from the devices.
  void Look(Vec2 lookInput);

 private:
  Transform* Pivot() const;
  float yawDeg_ = 0;
  float tiltDeg_ = 0;
};

}  // namespace rt
