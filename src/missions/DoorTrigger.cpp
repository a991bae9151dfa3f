/*
 * Turns a press on the door into a target angle and eases the hinge towards it from wherever it
 * stands, so a tap in mid-swing reverses the door without a jump.
 */
#include "missions/DoorTrigger.h"

#include "platform/camera/Camera.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"

#include <algorithm>

namespace game {

RT_REGISTER(DoorTrigger) {
  RT_FIELD(isOpened);
  RT_FIELD(angle);
}

void DoorTrigger::Update() {
  // A tap counts only when the first thing under the pointer is this door.
  if (rt::Input::GetMouseButtonDown(0)) {
    if (const rt::Camera* camera = rt::Camera::Main()) {
      rt::RaycastHit hit;
      if (rt::Physics::Raycast(camera->ScreenPointToRay(rt::Input::MousePosition()), hit) && hit.collider &&
          &hit.collider->gameObject() == &gameObject()) {
        isOpened = !isOpened;
        angle = isOpened ? kOpenAngle : 0;
      }
    }
  }
  // At 60 frames per second t is about 0.083; the cap matters for frames longer than 0.2 s, where
  // the factor would pass 1.
  const float t = std::min(1.0f, kSwingRate * rt::Time::DeltaTime());
  transform().SetLocalRotation(rt::Slerp(transform().LocalRotation(), rt::Euler(0, 0, angle), t));
}

}  // namespace game
