#include "rider/QuadDriver.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody.h"
#include "vehicle/Vehicle.h"
#include "vehicle/VehicleUserController.h"

namespace game {

RT_REGISTER(QuadDriver) {
  RT_FIELD(forceAccelerateFactor);
  RT_FIELD(frontBrakeFactor);
}

void QuadDriver::Start() {
  if (VehicleUserController* controller = vehicleController.Get())
    controller->OnInput.Subscribe(this, &QuadDriver::VehicleController_OnInput);
}

void QuadDriver::OnDestroy() {
  if (VehicleUserController* controller = vehicleController.Get())
    controller->OnInput.Unsubscribe(this, &QuadDriver::VehicleController_OnInput);
}

void QuadDriver::VehicleController_OnInput(VehiclesInputType announced) {
  inputType = announced;
}

void QuadDriver::FixedUpdate() {
  Lean();
  Vehicle* v = vehicle.Get();
  rt::Rigidbody* body = v ? v->body.Get() : nullptr;
  if (!Controlled() || !body || !Player) return;
  // A bike going sideways or backwards fast is caught by its rear brake, not tipped.
  if (Sliding(*body)) {
    v->BackBrake(1);
    return;
  }
  if (rt::Magnitude(body->Velocity()) < kSlideAboveMPS) return;

  // The rider's weight: forwards over the bars under the front brake, back under the boost.
  const float u = rt::Dot(Player->Up(), rt::vec::kUp);
  const float mass = body->mass();
  float torque = 0;
  if (inputType == VehiclesInputType::FrontBrake) torque = mass * frontBrakeFactor * u;
  if (inputType == VehiclesInputType::ForceAccelerate) torque = -(mass * forceAccelerateFactor * u);
  // And against tipping over lengthwise: a steep nose up is pushed down, a steep nose down up.
  const float p = rt::Dot(Player->Forward(), rt::vec::kUp);
  if (p > kTipPitch) torque += mass * kTipStrength * forceAccelerateFactor * u;
  if (p < -kTipPitch) torque += mass * -kTipStrength * forceAccelerateFactor * u;
  if (torque != 0) body->AddRelativeTorque({torque, 0, 0});
}

}  // namespace game
