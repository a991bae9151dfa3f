#include "vehicle/VehicleUserController.h"

#include "missions/GameManager.h"
#include "session/LevelNames.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/services/MiniMapMarker.h"
#include "vehicle/RiderHooks.h"
#include "vehicle/Vehicle.h"
#include "vehicle/VehicleInput.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

namespace game {

RT_REGISTER(VehicleUserController) {
  RT_FIELD(vehicle);
  RT_FIELD(isMain);
  RT_FIELD(turnK);
  RT_FIELD(health);
  RT_FIELD(isAI);
  RT_FIELD(WayPoint);
  RT_FIELD(TargetsForAI);
  RT_FIELD(CurrentTarget);
  RT_FIELD(useDeathEvent);
  RT_FIELD(ObjectToEnable);
  RT_OP(StopControl);
  RT_OP(Damage);
  RT_OP(Dead);
}

void VehicleUserController::Awake() {
  // Vehicles of the running level leave their level's container, which the mission
  // controller may be about to throw away with the other levels.
  LevelNumber = LevelNumberOfParent(transform());
  if (GameManager* mission = GameManager::Instance().Get()) LeaveLevelContainer(transform(), LevelNumber, mission->CurrentLevel);
  RouteHitsToVehicles();

  if (isAI) {
    if (rt::GameObject* ring = WayPoint.Get()) {
      for (rt::Transform* child : ring->transform().Children()) TargetsForAI.emplace_back(child);
    }
    KeepFirstOfEach(TargetsForAI);
    if (!CurrentTarget && !TargetsForAI.empty()) CurrentTarget = TargetsForAI.front();
  }

  VehicleInput::StartBreak().Subscribe(this, &VehicleUserController::OnStartBreak);
  VehicleInput::EndBreak().Subscribe(this, &VehicleUserController::OnEndBreak);

  // The rider, if the vehicle carries one, sits inside this vehicle; bikes that share a
  // container must not share a rider.
  if (auto* rider = gameObject().GetComponentInChildren<DriverPhysicsHooks>())
    driverPhysics = dynamic_cast<rt::Component*>(rider);

  if (!vehicle) SetEnabled(false);
}

void VehicleUserController::OnDestroy() {
  VehicleInput::StartBreak().Unsubscribe(this, &VehicleUserController::OnStartBreak);
  VehicleInput::EndBreak().Unsubscribe(this, &VehicleUserController::OnEndBreak);
}

void VehicleUserController::OnStartBreak(bool isFront) {
  if (Vehicle* v = vehicle.Get()) v->StartBrake(isFront);
}

void VehicleUserController::OnEndBreak(bool isFront) {
  if (Vehicle* v = vehicle.Get()) v->EndBrake(isFront);
}

void VehicleUserController::SetVehicle(Vehicle* newVehicle) {
  vehicle = newVehicle;
}

void VehicleUserController::StopControl() {
  if (Vehicle* v = vehicle.Get()) v->ForceStopControl();
}

void VehicleUserController::Announce(VehiclesInputType inputType) {
  if (!OnInput.Empty()) OnInput.Raise(inputType);
}

void VehicleUserController::FixedUpdate() {
  Vehicle* v = vehicle.Get();
  if (!v) return;

  if (isMain) {
    if (isAI) {
      ChaseTarget();
    } else {
      // The on-screen steering is mirrored: right on the screen is a negative steering input.
      const Session& input = Session::Current();
      horizontal = -input.steering;
      vertical = input.gas;
      frontBrake = input.frontBrake;
      backBrake = input.backBrake;
      forceAccelerate = input.forceAccelerate;
    }
  }
  if (isDead) {
    horizontal = 0;
    vertical = 0;
    frontBrake = 1;
    backBrake = 1;
  }

  // Steering authority falls linearly from full at rest to turnK at top speed.
  const float dt = rt::Time::FixedDeltaTime();
  const rt::Rigidbody* body = v->body.Get();
  const float top = v->parameters.maxVelocityMPS;
  const float r = body && top > 0 ? rt::Magnitude(body->Velocity()) / top : 0;
  const float target = rt::Clamp(horizontal * rt::Lerp(1, turnK, r), -1.0f, 1.0f);
  turn_ = rt::Lerp(turn_, target, dt * kSmoothingRate);
  speed = rt::Lerp(speed, vertical, dt * kSmoothingRate);

  if (std::fabs(turn_) > kCommandDeadZone) {
    v->RotateSteering(turn_);
    Announce(turn_ < 0 ? VehiclesInputType::LeftSteering : VehiclesInputType::RightSteering);
  } else {
    v->NormalizeSteering();
  }

  // Brakes win over the boost, the boost over the throttle, the front brake over the rear.
  if (frontBrake > kCommandDeadZone) {
    v->FrontBrake(frontBrake);
    Announce(VehiclesInputType::FrontBrake);
  } else if (backBrake > kCommandDeadZone) {
    v->BackBrake(backBrake);
    Announce(VehiclesInputType::BackBrake);
  } else if (forceAccelerate > kCommandDeadZone) {
    v->ForceAccelerate(kBoostForce);
    Announce(VehiclesInputType::ForceAccelerate);
  } else if (std::fabs(speed) > kCommandDeadZone) {
    v->Accelerate(speed);
    Announce(speed > 0 ? VehiclesInputType::Gas : VehiclesInputType::BackGas);
  } else {
    v->SlowDown();
  }
}

void VehicleUserController::ChaseTarget() {
  rt::Transform* target = CurrentTarget.Get();
  rt::Transform& self = vehicle->transform();
  pos = transform().Position();
  horizontal = 0;
  // A chaser brakes while the player holds a brake.
  frontBrake = VehicleInput::frontBrake();
  backBrake = VehicleInput::backBrake();
  if (!target) {
    // Nothing to chase: hold still rather than run off.
    vertical = 0;
    return;
  }
  const rt::Vec3 toTarget = target->Position() - pos;
  dir = rt::Normalized(toTarget);

  // The chaser turns its whole vehicle towards the target, a fixed share of the way per
  // step, rather than steering its wheels.
  if (rt::SqrMagnitude(dir) > 0) {
    self.SetRotation(rt::Slerp(self.Rotation(), rt::LookRotation(dir, rt::vec::kUp), rt::Time::FixedDeltaTime()));
  }
  // Throttle by the target's bearing along world Z, never in reverse.
  vertical = std::fabs(dir.z);

  const float d = rt::Magnitude(toTarget);
  if (d > kSwitchTargetM && d < kSlowDownFromM) {
    vehicle->SlowDown();
  } else if (d < kSwitchTargetM) {
    SwitchTarget(TargetIndex());
  }
}

int VehicleUserController::TargetIndex() const {
  for (size_t i = 0; i < TargetsForAI.size(); ++i) {
    if (TargetsForAI[i] == CurrentTarget) return static_cast<int>(i);
  }
  return -1;
}

void VehicleUserController::SwitchTarget(int index) {
  // The targets form a ring: after the last comes the first. A target outside the list is kept.
  const int n = static_cast<int>(TargetsForAI.size());
  if (index < 0) return;
  if (index < n - 1)
    CurrentTarget = TargetsForAI[static_cast<size_t>(index) + 1];
  else if (index == n - 1)
    CurrentTarget = TargetsForAI.front();
}

void VehicleUserController::Damage(float DamageAmount) {
  // A hit without a number would leave the health unable to reach zero.
  if (!std::isfinite(DamageAmount)) {
    rt::LogWarning("VehicleUserController on " + gameObject().Path() + ": ignored a hit of " +
                   std::to_string(DamageAmount) + " damage");
    return;
  }
  if (health > 0)
    health -= DamageAmount;
  else
    isDead = true;
  if (health <= 0) {
    isDead = true;
    Dead();
  }
}

void VehicleUserController::Dead() {
  if (!checkAgainOnce) return;
  isAI = false;

  // The rider falls off as a ragdoll and stops posing on the handlebars.
  if (rt::Component* rider = driverPhysics.Get()) {
    if (auto* physics = dynamic_cast<DriverPhysicsHooks*>(rider)) physics->SetActive(false, true);
    if (auto* pose = dynamic_cast<rt::Behaviour*>(rider->gameObject().GetComponent<QuadDriverHooks>())) {
      pose->SetEnabled(false);
    }
  }

  // The wreck freezes where it is.
  if (Vehicle* v = vehicle.Get()) {
    if (rt::Rigidbody* body = v->body.Get()) body->SetIsKinematic(true);
    if (rt::Collider* collider = v->bodyCollider.Get()) collider->SetEnabled(false);
    v->SetEnabled(false);
  }

  if (auto* marker = GetComponent<rt::MiniMapMarker>()) marker->active = false;
  checkAgainOnce = false;

  if (Tag().find("Enemy") != std::string::npos) {
    if (GameManager* mission = GameManager::Instance().Get()) mission->KilledByPlayer += 1;
  }
  if (useDeathEvent && ObjectToEnable) ObjectToEnable->SetActive(true);
}

}  // namespace game
