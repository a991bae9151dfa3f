#include "vehicle/Vehicle.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Physics.h"
#include "vehicle/Absorber.h"

#include <cmath>

namespace game {

RT_REGISTER(Vehicle) {
  t.Order(Vehicle::kExecutionOrder);
  RT_FIELD(initialized);
  RT_FIELD(body);
  RT_FIELD(bodyCollider);
  RT_FIELD(centerOfMass);
  RT_FIELD(parameters);
  RT_FIELD(oldParameters);
  RT_FIELD(steeringParameter);
  RT_FIELD(wheelsParameters);
  RT_FIELD(steering);
  RT_FIELD(wheels);
  RT_OP(Accelerate);
  RT_OP(ForceAccelerate);
  RT_OP(FrontBrake);
  RT_OP(BackBrake);
  RT_OP(SlowDown);
  RT_OP(StartBrake);
  RT_OP(EndBrake);
  RT_OP(RotateSteering);
  RT_OP(NormalizeSteering);
  RT_OP(StopControl);
  RT_OP(ForceStopControl);
}

void Vehicle::OnEnable() {
  for (rt::Rigidbody* rb : gameObject().GetComponentsInChildren<rt::Rigidbody>()) {
    rb->SetMaxAngularVelocity(kMaxAngularVelocity);
  }
  velocityMPS = 0;
  if (body && centerOfMass) body->SetCenterOfMass(centerOfMass->LocalPosition());
  vehicleController = GetComponent<VehicleUserController>();
  OnTrigger(true);
}

void Vehicle::OnDisable() {
  OnTrigger(false);
}

void Vehicle::OnTrigger(bool isOn) {
  // Steering first, then absorbers, then wheels: a wheel enabled after its absorber finds it.
  for (Steering* s : gameObject().GetComponentsInChildren<Steering>()) s->SetEnabled(isOn);
  for (Absorber* a : gameObject().GetComponentsInChildren<Absorber>()) a->SetEnabled(isOn);
  for (Wheel* w : gameObject().GetComponentsInChildren<Wheel>()) w->SetEnabled(isOn);
}

void Vehicle::LateUpdate() {
  if (!OnUpdade.Empty()) OnUpdade.Raise();
}

void Vehicle::FixedUpdate() {
  // The stabiliser belongs to a vehicle under control: a crash or death that switches the
  // controller off leaves the body to the physics alone.
  VehicleUserController* controller = vehicleController.Get();
  rt::Rigidbody* rb = body.Get();
  if (!controller || !controller->IsEnabled() || !rb) return;
  const rt::Transform& t = transform();
  const float mass = rb->mass();

  // Push against sideways sliding in proportion to the sliding speed, not the total speed.
  const rt::Vec3 v = rb->Velocity();  // m/s, world
  if (rt::Magnitude(v) > kStabiliseAboveSpeed) {
    const rt::Vec3 right = t.Right();
    const rt::Vec3 lateral = rt::Project(v, right);
    const float d = rt::Dot(lateral, right);
    const float sign = d > 0 ? -1.0f : 1.0f;
    rb->AddRelativeForce({sign * mass * rt::Magnitude(lateral), 0, 0});  // N, body frame
  }

  // A braked bike at a standstill stays where it was parked. Held only by the motors of its
  // light wheels through their arms, the heavy body would creep down a slope, the solver
  // giving back most of each step's pull; so below a walking pace the brakes hold the whole
  // vehicle themselves: they take out its rolling and sliding and bear the slope's pull, as
  // far as the tyres' grip would (the suspension's travel along the body's up is left alone).
  const bool braking = controller->frontBrake > kBrakeHeld || controller->backBrake > kBrakeHeld;
  const rt::Vec3 onGround = v - rt::Project(v, t.Up());  // m/s, world
  if (braking && rt::Magnitude(onGround) < kParkBelowSpeed) {
    const float held = DynamicMass(transform());  // kg
    const rt::Vec3 g = rt::Physics::Gravity();    // m/s², world
    const rt::Vec3 into = rt::Project(g, t.Up());
    rt::Vec3 pull = g - into;
    const float grip = kParkingGrip * rt::Magnitude(into);
    if (rt::Magnitude(pull) > grip) pull = rt::Normalized(pull) * grip;
    rb->AddForce(-onGround * held, rt::ForceMode::Impulse);
    rb->AddForce(-pull * held);
  }

  // Damp rolling always, and yawing less the harder the rider steers.
  const rt::Vec3 w = rb->AngularVelocity();  // rad/s, world
  const float roll = rt::Clamp(rt::Dot(w, t.Forward()), -kDampedSpinLimit, kDampedSpinLimit);
  const float yaw = rt::Clamp(rt::Dot(w, t.Up()), -kDampedSpinLimit, kDampedSpinLimit);
  rb->AddRelativeTorque({0, 0, -roll * mass});  // N·m, body frame
  rb->AddRelativeTorque({0, -yaw * mass * (1 - std::fabs(controller->turn())), 0});
}

float Vehicle::DynamicMass(const rt::Transform& part) {
  // Walked by hand: this runs in the fixed step, where a gathered list would allocate.
  float mass = 0;
  if (const rt::Rigidbody* rb = part.gameObject().GetComponent<rt::Rigidbody>();
      rb && rb->IsEnabled() && !rb->isKinematic()) {
    mass += rb->mass();
  }
  for (const rt::Transform* child : part.Children()) {
    if (child->gameObject().ActiveInHierarchy()) mass += DynamicMass(*child);
  }
  return mass;
}

void Vehicle::HandSpeedToMotorWheels() {
  for (const rt::Ref<Wheel>& ref : wheels) {
    Wheel* w = ref.Get();
    if (w && w->parameters.useMotor) w->velocityMPS = velocityMPS;
  }
}

void Vehicle::Accelerate(float unitSpeed) {
  const float u = rt::Clamp(unitSpeed, -1.0f, 1.0f);
  // Throttle against the rolling direction reverses the drive ten times faster.
  const float k = u * velocityMPS < 0 ? kOpposingThrottleFactor * u : u;
  velocityMPS += rt::Time::FixedDeltaTime() * parameters.acceleration * k;
  velocityMPS = rt::Clamp(velocityMPS, -parameters.maxVelocityMPS, parameters.maxVelocityMPS);
  HandSpeedToMotorWheels();
}

void Vehicle::ForceAccelerate(float force) {
  velocityMPS += parameters.acceleration * force * rt::Time::FixedDeltaTime();
  velocityMPS = rt::Clamp(velocityMPS, -parameters.maxVelocityMPS, parameters.maxVelocityMPS);
  HandSpeedToMotorWheels();
}

void Vehicle::SlowDown() {
  velocityMPS = rt::Lerp(velocityMPS, 0, rt::Time::FixedDeltaTime() * 0.5f);
  HandSpeedToMotorWheels();
}

void Vehicle::FrontBrake(float value01) {
  const float dt = rt::Time::FixedDeltaTime();
  velocityMPS = rt::Lerp(velocityMPS, rt::Clamp01(1 - value01) * velocityMPS, dt * 5);
  for (const rt::Ref<Wheel>& ref : wheels) {
    Wheel* w = ref.Get();
    if (!w) continue;
    if (w->steering) {
      if (w->parameters.useBrake) w->velocityMPS = velocityMPS;
    } else {
      // The driven rear wheels follow the speed captured when the brake went down, which
      // runs down slowly (once per rear wheel visited).
      brakeVelocityMPS = rt::Lerp(brakeVelocityMPS, 0, dt * 0.5f);
      if (w->parameters.useMotor) w->velocityMPS = brakeVelocityMPS;
    }
  }
}

void Vehicle::BackBrake(float value01) {
  const float dt = rt::Time::FixedDeltaTime();
  velocityMPS = rt::Lerp(velocityMPS, rt::Clamp01(1 - value01) * velocityMPS, dt * 5);
  for (const rt::Ref<Wheel>& ref : wheels) {
    Wheel* w = ref.Get();
    if (!w) continue;
    if (w->steering) {
      brakeVelocityMPS = rt::Lerp(brakeVelocityMPS, 0, dt * 0.5f);
      if (w->parameters.useMotor) w->velocityMPS = velocityMPS;
    } else if (w->parameters.useBrake) {
      w->velocityMPS = velocityMPS;
    }
  }
}

void Vehicle::StartBrake(bool isFront) {
  brakeVelocityMPS = velocityMPS;
  for (const rt::Ref<Wheel>& ref : wheels) {
    Wheel* w = ref.Get();
    if (w && static_cast<bool>(w->steering) == isFront) w->StartBrake();
  }
}

void Vehicle::EndBrake(bool isFront) {
  for (const rt::Ref<Wheel>& ref : wheels) {
    Wheel* w = ref.Get();
    if (w && static_cast<bool>(w->steering) == isFront) w->EndBrake();
  }
}

void Vehicle::RotateSteering(float unitSpeed) {
  if (steering) steering->Rotate(unitSpeed);
}

void Vehicle::NormalizeSteering() {
  if (steering) steering->Normalize();
}

void Vehicle::StopWheels() {
  velocityMPS = 0;
  // Every wheel in the scene below the body, not just the list: a wheel left out of the
  // list must not keep driving.
  for (Wheel* w : gameObject().GetComponentsInChildren<Wheel>()) w->StopControl();
}

void Vehicle::StopControl() {
  StopWheels();
  if (auto* controller = GetComponent<VehicleUserController>()) controller->SetEnabled(false);
}

void Vehicle::ForceStopControl() {
  StopWheels();
}

void Vehicle::SetWheels() {
  if (wheels.empty()) return;
  int motorWheels = 0;
  for (size_t i = 0; i < wheels.size() && i < wheelsParameters.size(); ++i) {
    Wheel* w = wheels[i].Get();
    if (!w) continue;
    w->parameters = wheelsParameters[i];
    if (wheelsParameters[i].name != w->Name()) wheelsParameters[i].name = w->Name();
    if (w->parameters.useMotor) ++motorWheels;
  }
  if (parameters == oldParameters) return;
  oldParameters = parameters;
  // Without any driven wheel the share is undefined; the configuration needs one.
  for (const rt::Ref<Wheel>& ref : wheels) {
    Wheel* w = ref.Get();
    if (!w) continue;
    w->horsepower = parameters.horsepower / static_cast<float>(motorWheels);
    w->maxVelocityMPS = parameters.maxVelocityMPS;
  }
}

void Vehicle::SetSteering() {
  Steering* s = steering.Get();
  if (!s) return;
  if (s->parameters != steeringParameter) s->parameters = steeringParameter;
  if (steeringParameter.name != s->Name()) steeringParameter.name = s->Name();
}

}  // namespace game
