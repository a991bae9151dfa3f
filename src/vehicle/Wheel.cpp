#include "vehicle/Wheel.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Physics.h"
#include "vehicle/Frames.h"
#include "vehicle/Vehicle.h"

#include <cmath>

namespace game {

namespace {

// The late-frame notification of what a wheel hangs on (an absorber or the body).
rt::Notification<>* LateNotificationOf(rt::Component* source) {
  if (auto* a = dynamic_cast<Absorber*>(source)) return &a->OnUpdade;
  if (auto* v = dynamic_cast<Vehicle*>(source)) return &v->OnUpdade;
  return nullptr;
}

}  // namespace

RT_REGISTER(Wheel) {
  RT_FIELD(body);
  RT_FIELD(turnBody);
  RT_FIELD(bodyCollider);
  RT_FIELD(joint);
  RT_FIELD(turnJoint);
  RT_FIELD(connectedBody);
  RT_FIELD(steering);
  RT_FIELD(lineralDamper);
  RT_FIELD(parameters);
  RT_FIELD(oldParameters);
  RT_FIELD(steeringOldParameters);
  RT_FIELD(maxVelocityMPS);
  RT_FIELD(oldMaxVelocityMPS);
  RT_FIELD(horsepower);
  RT_FIELD(oldHorsepower);
  RT_FIELD(absorber);
  RT_OP(StartBrake);
  RT_OP(EndBrake);
  RT_OP(StopControl);
  RT_OP(Brake);
  RT_OP(SetVelocityInMPS);
  RT_OP(UpdateSteeringParameters);
}

void Wheel::OnEnable() {
  vehicle = gameObject().GetComponentInParent<Vehicle>();
  root = vehicle ? &vehicle->transform() : nullptr;
  wheelPivot = transform().Parent();

  if (!absorber) {
    SetEnabled(false);
    return;
  }

  // Power, traction and the rolling radius follow the current configuration.
  newtonMeterPerSecond = horsepower * kWattsPerHorsepower;
  tractionForce = newtonMeterPerSecond / maxVelocityMPS;
  if (body) {
    radius = 0.5f * body->transform().LossyScale().y;
    body->SetMaxAngularVelocity(maxVelocityMPS / radius);
  }
  if (joint) joint->SetMotor({velocityMPS * rt::kRad2Deg / radius, tractionForce * radius, false});

  // One late-frame subscription, to the absorber the wheel hangs on or else to the body.
  rt::Component* source = gameObject().GetComponentInParent<Absorber>();
  if (!source) source = vehicle.Get();
  if (auto* previous = LateNotificationOf(lateSource_.Get())) previous->Unsubscribe(this, &Wheel::OnUpdade);
  lateSource_ = source;
  if (auto* late = LateNotificationOf(source)) {
    late->Unsubscribe(this, &Wheel::OnUpdade);
    late->Subscribe(this, &Wheel::OnUpdade);
  }

  // The pivot leaves the absorber's hierarchy and is placed on it every late frame instead.
  if (connectedBody && wheelPivot) {
    localPosition = UnscaledLocalOffset(*absorber, wheelPivot->Position());
    if (root) wheelPivot->SetParent(root.Get(), true);
  }

  // The physical wheel rolls through the vehicle's own parts.
  if (rt::Collider* own = bodyCollider.Get(); own && root) {
    for (rt::Collider* other : root->gameObject().GetComponentsInChildren<rt::Collider>()) {
      if (other != own) rt::Physics::IgnoreCollision(*own, *other);
    }
  }
}

void Wheel::OnDisable() {
  if (auto* late = LateNotificationOf(lateSource_.Get())) late->Unsubscribe(this, &Wheel::OnUpdade);
  lateSource_.Reset();
}

void Wheel::FixedUpdate() {
  // Above the top speed the motor keeps its last target; the top itself and reverse are
  // handed on (a boost reaches the top in a few big steps and must not stop short of it).
  if (velocityMPS != oldVelocityMPS && velocityMPS <= maxVelocityMPS) {
    oldVelocityMPS = velocityMPS;
    if (joint) joint->SetMotor({velocityMPS * rt::kRad2Deg / radius, tractionForce * radius, false});
  }
  if (Steering* s = steering.Get(); s && steeringOldRotation != s->rotation) {
    steeringOldRotation = s->rotation;
    RotateFromSteering();
  }
}

void Wheel::RotateFromSteering() {
  if (!turnJoint || !steering) return;
  // The hub is sprung to the opposite of the steering angle; the scene picks the joint's axis
  // (down, on the bundled quad bike) so that the hub turns the way the handlebar does.
  turnJoint->SetSpring({steering->parameters.torque, steering->parameters.damper, -steering->rotation});
}

void Wheel::OnUpdade() {
  rt::Transform* pivot = wheelPivot.Get();
  const rt::Transform* follow = absorber.Get();
  if (!connectedBody || !pivot || !follow) return;
  pivot->SetPosition(UnscaledWorldPoint(*follow, localPosition));

  if (rt::Rigidbody* hub = turnBody.Get()) {
    const Steering* steered = steering.Get();
    if (lineralDamper && steered) {
      const rt::Transform& s = steered->transform();
      pivot->LookAt(pivot->Position() + s.Up(), -s.Forward());
    } else if (const rt::Transform* r = root.Get()) {
      const rt::Vec3 up = r->Up();
      const rt::Vec3 ahead = rt::Normalized(rt::ProjectOnPlane(hub->transform().Forward(), up));
      pivot->LookAt(pivot->Position() + ahead, up);
    }
  }

  // Spin the visible wheel as fast as the physical one turns about the pivot's axle.
  const rt::Rigidbody* wheel = body.Get();
  if (!wheel) return;
  const rt::Vec3 axle = pivot->Right();
  const float w = rt::Dot(wheel->AngularVelocity(), axle);  // rad/s
  if (std::fabs(w) > kVisibleSpin) {
    transform().RotateAround(pivot->Position(), axle, w * rt::kRad2Deg * rt::Time::DeltaTime());
  }
}

void Wheel::StartBrake() {
  if (!parameters.useMotor && joint) joint->SetUseMotor(true);
}

void Wheel::EndBrake() {
  if (!parameters.useMotor && joint) joint->SetUseMotor(false);
}

void Wheel::StopControl() {
  if (joint) joint->SetMotor({0, tractionForce * radius, false});
}

void Wheel::Brake(float velocityMPS) {
  if (parameters.useBrake) this->velocityMPS = velocityMPS;
}

void Wheel::SetVelocityInMPS(float velocityMPS) {
  if (parameters.useMotor) this->velocityMPS = velocityMPS;
}

void Wheel::UpdateSteeringParameters() {
  if (!steering) return;
  const Steering::Parameters& p = steering->parameters;
  if (rt::HingeJoint* j = turnJoint.Get()) {
    j->SetSpring({p.torque, p.damper, 0});
    j->SetLimits({-p.limit, p.limit, 0});
    j->SetUseSpring(true);
    j->SetUseLimits(true);
  }
  if (turnBody) turnBody->SetMass(p.mass);
}

}  // namespace game
