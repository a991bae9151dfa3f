#pragma once
// The bundled quad bike with its rider on open ground (the vehicle tests' bike scene, rider
// on), a full row of riding buttons so the keys reach the bike, and what the rider tests
// look at: the rider's parts, the bike's pitch and its rate, and walls to ride into.
// Frames are fixed at 0.02 s, one physics step each.

#include "vehicle/BikeScene.h"
#include "vehicle/DrivingSupport.h"

#include "platform/input/InputSystem.h"
#include "platform/physics/Collider.h"
#include "platform/render/Renderer.h"
#include "rider/CrashChecker.h"
#include "rider/DriverPhysics.h"
#include "rider/QuadDriver.h"
#include "rider/VehicleResset.h"

#include <string>
#include <vector>

namespace ridertest {

using rt::Vec3;

class RiderScene : public vehicletest::BikeScene {
 public:
  vehicletest::RidingButtons buttons{engine, vehicletest::RidingButtons::All()};
  rt::InputSystem& input = engine.Get<rt::InputSystem>();
  game::QuadDriver* rider = nullptr;
  game::DriverPhysics* physics = nullptr;
  game::CrashChecker* checker = nullptr;

  explicit RiderScene(float slopeDeg = 0) : BikeScene(slopeDeg, true) {
    game::CrossPlatformControl::isMobile() = false;
    rider = bike->GetComponentInChildren<game::QuadDriver>();
    physics = bike->GetComponentInChildren<game::DriverPhysics>();
    checker = bike->GetComponentInChildren<game::CrashChecker>();
    if (!rider || !physics || !checker) throw std::runtime_error("the bundled bike lost its rider");
  }

  // Nose up (+) or down (-): forward·world up.
  float Pitch() const { return rt::Dot(bike->transform().Forward(), rt::vec::kUp); }
  // Pitching rate about the bike's own right axis (rad/s, + nose going down).
  float PitchRate() const { return rt::Dot(body->AngularVelocity(), bike->transform().Right()); }

  // A static wall square across +z, its near face at `nearZ` (m).
  rt::GameObject* Wall(float nearZ, Vec3 size = {12, 3, 1}) {
    rt::GameObject* wall = engine.CreateObject("Wall");
    wall->transform().SetPosition({0, size.y / 2, nearZ + size.z / 2});
    wall->AddComponent<rt::BoxCollider>()->SetSize(size);
    return wall;
  }

  // Every body of the bike itself (not its rider's), set moving at `velocity` (m/s).
  void Launch(Vec3 velocity) {
    for (rt::Rigidbody* b : bike->GetComponentsInChildren<rt::Rigidbody>()) {
      if (!b->isKinematic() && !b->GetComponent<game::CrashChecker>()) b->SetVelocity(velocity);
    }
  }

  // The ragdoll's colliders on objects named "HitBox", with their enabled flags.
  std::vector<rt::Collider*> HitBoxes() const {
    std::vector<rt::Collider*> out;
    for (rt::Collider* c : physics->gameObject().GetComponentsInChildren<rt::Collider>(true)) {
      if (c->Name() == "HitBox") out.push_back(c);
    }
    return out;
  }
};

// Every renderer listed, enabled or not.
template <class List>
bool AllEnabled(const List& renderers, bool enabled) {
  for (const auto& r : renderers) {
    if (!r || r->IsEnabled() != enabled) return false;
  }
  return !renderers.empty();
}

}  // namespace ridertest
