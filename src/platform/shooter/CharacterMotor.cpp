#include "platform/shooter/CharacterMotor.h"

#include "platform/camera/Camera.h"
#include "platform/input/Input.h"
#include "platform/physics/CharacterController.h"
#include "platform/shooter/ShooterInput.h"

namespace rt {

RT_REGISTER(CharacterMotor) {
  RT_FIELD(isAlive);
  RT_FIELD(walkSpeed);
  RT_FIELD(runSpeed);
  RT_FIELD(turnSpeed);
  RT_FIELD(playerInput);
  RT_FIELD(runKey);
  RT_FIELD(trackPad);
  RT_FIELD(stick);
}

void CharacterMotor::Awake() {
  controller_ = GetComponent<CharacterController>();
  yaw_ = EulerAngles(transform().Rotation()).y;
}

void CharacterMotor::SetYaw(float degrees) {
  yaw_ = degrees;
  transform().SetRotation(Euler(0, yaw_, 0));
}

void CharacterMotor::Update() {
  if (!playerInput || !isAlive) return;
  SetYaw(yaw_ + ShooterInput::Look(trackPad.Get()).x);
  // Standing, there is no way to look for: the scene is not searched for the camera.
  const Vec2 walk = ShooterInput::Walk(stick.Get());
  if (walk.x == 0 && walk.y == 0) return;

  // Forwards is where the camera looks, flattened; without a usable camera, where the
  // character faces.
  Vec3 forward = transform().Forward();
  if (Camera* camera = Camera::Main()) {
    Vec3 flat = ProjectOnPlane(camera->transform().Forward(), vec::kUp);
    if (SqrMagnitude(flat) > 1e-4f) forward = Normalized(flat);
  }
  const Vec3 right = Cross(vec::kUp, forward);
  Vec3 direction = right * walk.x + forward * walk.y;
  // Half-pressed axes walk slower; diagonals are no faster than straight lines.
  const float amount = std::min(Magnitude(direction), 1.0f);
  if (amount < 1e-3f) return;
  const bool run = Input::GetKey(runKey);
  const float speed = (run ? runSpeed : walkSpeed) * amount;
  direction = Normalized(direction);
  if (CharacterController* controller = Controller()) {
    controller->SimpleMove(direction * speed);
  } else {
    transform().SetPosition(transform().Position() + direction * speed * Time::DeltaTime());
  }
  movedThisFrame_ = true;
}

void CharacterMotor::Move(Vec3 direction, bool run) {
  if (!isAlive) return;
  Vec3 flat = ProjectOnPlane(direction, vec::kUp);
  if (SqrMagnitude(flat) < kEpsilon) return;
  flat = Normalized(flat);
  const float speed = run ? runSpeed : walkSpeed;
  if (CharacterController* controller = Controller()) {
    controller->SimpleMove(flat * speed);
  } else {
    transform().SetPosition(transform().Position() + flat * speed * Time::DeltaTime());
  }
  movedThisFrame_ = true;
  if (!playerInput) TurnTowards(flat);
}

void CharacterMotor::TurnTowards(Vec3 direction) {
  if (!isAlive) return;
  Vec3 flat = ProjectOnPlane(direction, vec::kUp);
  if (SqrMagnitude(flat) < kEpsilon) return;
  transform().SetRotation(RotateTowards(transform().Rotation(), LookRotation(Normalized(flat)), turnSpeed * Time::DeltaTime()));
  yaw_ = EulerAngles(transform().Rotation()).y;
}

void CharacterMotor::LateUpdate() {
  // The dead lie on their side where they fell, and stand up again when revived.
  if (!isAlive && !lying_) {
    lying_ = true;
    transform().SetRotation(Euler(0, yaw_, 0) * Euler(0, 0, 90));
  } else if (isAlive && lying_) {
    lying_ = false;
    SetYaw(yaw_);
  }
  // Standing still (or dead) the character still falls and lands.
  if (!movedThisFrame_) {
    if (CharacterController* controller = Controller()) controller->SimpleMove(Vec3{0, 0, 0});
  }
  movedThisFrame_ = false;
}

}  // namespace rt
