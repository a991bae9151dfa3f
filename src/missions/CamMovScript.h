#pragma once
// The cut-scene camera that opens a mission. It travels from Target1 to Target2 while
// looking at its target; on the first two levels it then waits for the proceed button (the
// training level shows a message at the first press and circles at the second; the second
// level shows a message at the first press and circles by itself from then on); it circles
// its target once, counting 360 frames, and 2 s later hands control to the player through
// the level record's EnableTPC and switches itself off. On other levels it travels and keeps
// looking, and circles only when StartRotation is called.
//
// It moves only its own object; the mission controller's Proceed flag is the one value it
// writes outside itself (it consumes the presses). Main thread, every frame.

#include "platform/core/Engine.h"

namespace game {

class CamMovScript : public rt::Behaviour {
  RT_COMPONENT(CamMovScript, rt::Behaviour)
 public:
  rt::Ref<rt::GameObject> targetObject;  // what the camera looks at and circles
  float RotationSpeed = 0;               // circling rate (degrees/s)

 private:
  float targetAngle = 0;  // circling frames left, counted up from -360 towards 0

 public:
  static constexpr float rotationAmount = 1;  // step of the circling counter
  bool startRotation = false;                 // the travel is over and the camera circles
  rt::Ref<rt::Transform> Target1;             // start of the travel
  rt::Ref<rt::Transform> Target2;             // end of the travel
  float lerpPct = 0;                          // progress of the travel (0..1, grows past 1 while waiting)
  float lerpMultiplier = 0;                   // travel progress per second (1/s)

 private:
  bool checkOnce = false;  // the camera has not shown its message yet
  bool CallOnce = false;   // the end of the circling has not been handled yet

 public:
  void Start() override;
  void Update() override;

  // One frame of circling: turns about the target's position round the world up axis.
  void Rotate();
  // The hand-over follows 2 s later.
  void ToggleCamFade();
  // Hands control back through the running record's EnableTPC and switches the camera off.
  void ToggleCam();
  // Starts the circling; the running level's enemies are asked for.
  void StartRotation();
  // The mission's full-screen fade (for animation events).
  void FadeIn(bool isTrue);

  float CirclingFramesLeft() const { return -targetAngle; }
};

}  // namespace game
