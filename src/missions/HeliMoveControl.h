#pragma once
// The helicopter of a drop mission. It flies a chain of waypoints, one straight segment each
// 1 / lerpMultiplier seconds, turning its heading towards the segment's end; at the last but
// one waypoint (the drop point) it hovers, hands the view to the drop camera, lets go of the
// object it carries 2 s later and 2 s after that flies on towards the last waypoint, leaving
// the drop camera behind. 3 s after leaving the drop point the player on foot gets control
// and the helicopter switches itself off.
//
// It only moves its own object and switches cameras and the level's player on and off; the
// carried object holds itself (kinematic) until the drop makes its body dynamic. Fewer than
// three waypoints is a scene error: with two it flies its only segment over and over and never
// drops, with one or none it stays where it is. Main thread, every frame.

#include "platform/camera/Camera.h"
#include "platform/core/Engine.h"

#include <vector>

namespace game {

class HeliMoveControl : public rt::Behaviour {
  RT_COMPONENT(HeliMoveControl, rt::Behaviour)
 private:
  float targetAngle = 0;  // lowered by 360 before the first frame; nothing reads it

 public:
  static constexpr float rotationAmount = 1;  // nothing reads it
  bool startRotation = false;                 // while set the helicopter holds still
  std::vector<rt::Ref<rt::Transform>> Targets;  // waypoints in flight order: ..., drop point, fly-off point

 private:
  rt::Ref<rt::Transform> currentTarget;  // start of the current segment
  rt::Ref<rt::Transform> NextTarget;     // end of the current segment
  int TargetIndex = 0;                   // index of NextTarget in Targets

 public:
  rt::Ref<rt::GameObject> ObjectToDrop;  // carries a Rigidbody, kinematic until the drop
  rt::Ref<rt::Camera> MainCamera;        // shows the flight
  rt::Ref<rt::Camera> DropCamera;        // shows the drop; left behind when the helicopter flies off
  float lerpPct = 0;         // progress along the current segment (0 at its start, 1 at its end; grows past 1 while waiting)
  float lerpMultiplier = 0;  // progress per second (1/s): a segment takes 1 / lerpMultiplier s

 private:
  rt::Quat targetRotation = rt::Identity();  // heading it turns towards (world)
  bool checkOnce = false;                    // the drop camera has not taken over yet
  bool CallOnce = false;                     // nothing reads it
  bool isFinalTarget = false;                // the object is dropped: the next segment is the last

 public:
  void Start() override;
  void Update() override;

  // Moves on to the segment after the current one; after the drop it also leaves the drop
  // camera behind and schedules the hand-over. With no waypoint after the current one it only
  // restarts the current segment.
  void changeTargets();
  // The drop camera takes over the view; the object is let go 2 s later.
  void ChangeCamera();
  // Lets the carried object fall; the helicopter flies off 2 s later.
  void DropItem();
  // The player on foot takes over: next message, drop camera off, the level's player and its
  // third-person camera on, the helicopter off.
  void GiveBackControlToPlayer();
  // The mission's full-screen fade (for animation events).
  void FadeIn(bool isTrue);

  int WaypointIndex() const { return TargetIndex; }  // index of the current segment's end
  bool HasDropped() const { return isFinalTarget; }
};

}  // namespace game
