#include "camera/CameraControl.h"

#include "camera/CameraInput.h"
#include "platform/camera/Camera.h"
#include "platform/input/Input.h"

namespace game {

RT_REGISTER(CameraControl) {
  t.Order(CameraControl::kExecutionOrder);
  RT_FIELD(target);
  RT_FIELD(distance);
  RT_FIELD(minDistance);
  RT_FIELD(maxDistance);
  RT_FIELD(maxSpeed);
  RT_FIELD(yMin);
  RT_FIELD(yMax);
  RT_FIELD(zDistance);
  RT_FIELD(yDistance);
  RT_FIELD(rotationDamping);
  RT_FIELD(yDamping);
}

void CameraControl::Start() {
  isFollow = CameraInput::IsMobile();
  CameraInput::Current().SetCamera(GetComponent<rt::Camera>());
}

void CameraControl::LateUpdate() {
  const rt::Transform* watched = target.Get();
  if (!watched) return;
  const float dt = rt::Time::DeltaTime();
  if (isFollow) Follow(*watched, dt);
  else Orbit(*watched, dt);
}

void CameraControl::Follow(const rt::Transform& watched, float dt) {
  rt::Transform& self = transform();
  const rt::Vec3 up = rt::vec::kUp;
  // Heading, position and height are smoothed apart, so a turn swings the camera round at
  // one rate while a bump lifts it at another.
  const rt::Vec3 behind = rt::Normalized(rt::ProjectOnPlane(watched.Forward(), up)) * zDistance;
  zDisplacement = rt::Lerp(zDisplacement, behind, rotationDamping * dt);
  targetPosition = rt::Lerp(targetPosition, watched.Position(), kTargetSmoothing * dt);
  const rt::Vec3 place = targetPosition - zDisplacement + up * yDistance;
  const rt::Vec3 level{place.x, 0, place.z};
  yDisplacement = rt::Lerp(yDisplacement, place - level, yDamping * dt);
  // The look is taken from where the camera was, before this frame moves it.
  lookRotation = rt::LookRotation(rt::Normalized(watched.Position() - self.Position()), up);
  self.SetPosition(level + yDisplacement);
  self.SetRotation(rt::Lerp(self.Rotation(), lookRotation, rotationDamping * dt));
}

void CameraControl::Orbit(const rt::Transform& watched, float dt) {
  if (rt::Input::GetKey(rt::Key::Space)) {
    control = false;
    return;
  }
  control = true;
  const CameraInput& input = CameraInput::Current();
  if (input.PointerInViewport()) {
    const rt::Vec3 moved = input.PointerVelocity() * dt;  // px this frame
    x += moved.x * maxSpeed;
    y = rt::Clamp(y - moved.y * maxSpeed, yMin, yMax);
    const rt::Quat r = rt::Euler(y, x, 0);
    transform().SetPositionAndRotation(watched.Position() + r * rt::Vec3{0, 0, -distance}, r);
  }
  // A positive wheel brings the camera closer.
  distance += rt::Input::GetAxis(rt::Axis::MouseScrollWheel) * kZoomPerAxis * dt;
  if (distance < minDistance) distance = minDistance;
  else if (distance > maxDistance) distance = maxDistance;
}

}  // namespace game
