#pragma once
// A small vehicle built in code for the vehicle tests: a body on a kinematic root (so nothing
// moves unless a test asks), a steering, and wheels laid out as the quad bike's: each with
// its physical body on an axle hinge, an absorber object, a pivot and the visible wheel.
// Steered wheels hang on a hub turned by a steering hinge. Gravity is off. Its driving
// controller is passive unless a test asks for the game's own (Driver::Controller).
// Numbers (unless a test changes them): top speed 10 m/s, acceleration 2 m/s², 4 hp,
// rolling radius 0.3 m, fixed step 0.02 s.

#include "platform/core/Engine.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "vehicle/QuadBike.h"
#include "vehicle/Steering.h"
#include "vehicle/VehicleUserController.h"
#include "vehicle/Wheel.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vehicletest {

inline constexpr float kStep = 0.02f;  // s, fixed step and frame

// The quad bike with its set-up operations opened for tests.
class TestBike : public game::QuadBike {
  RT_COMPONENT(TestBike, game::QuadBike)
 public:
  using Vehicle::SetSteering;
  using Vehicle::SetWheels;
};

// A driving controller that issues no commands, so that the body tests call them alone;
// it keeps the enabled flag and the smoothed steering the body's stabiliser reads.
class PassiveController : public game::VehicleUserController {
  RT_COMPONENT(PassiveController, game::VehicleUserController)
 public:
  using VehicleUserController::SetTurn;
  void FixedUpdate() override {}
};

struct WheelSpec {
  std::string name;
  bool steered = false;
  bool useMotor = false;
  bool useBrake = false;
  rt::Vec3 position{0, 0, 0};  // in the root's frame (m)
};

struct RigWheel {
  game::Wheel* wheel = nullptr;
  rt::GameObject* object = nullptr;  // the visible wheel
  rt::GameObject* pivot = nullptr;
  rt::GameObject* absorber = nullptr;
  rt::Rigidbody* body = nullptr;
  rt::HingeJoint* joint = nullptr;
  rt::Rigidbody* hub = nullptr;
  rt::HingeJoint* turnJoint = nullptr;
};

inline std::vector<WheelSpec> NoWheels() {
  return {};
}

inline std::vector<WheelSpec> QuadLayout() {
  return {{"FrontLeftWheel", true, false, true, {-0.45f, 0, 0.63f}},
          {"FrontRightWheel", true, false, true, {0.45f, 0, 0.63f}},
          {"RearLeftWheel", false, true, false, {-0.45f, 0, -0.62f}},
          {"RearRightWheel", false, true, false, {0.45f, 0, -0.62f}}};
}

// Which driving controller the rig's vehicle gets.
enum class Driver {
  Passive,     // issues no commands: the test calls the body's commands itself
  Controller,  // the game's VehicleUserController
};

class VehicleRig {
 public:
  rt::Engine engine;
  rt::GameObject* root = nullptr;
  rt::Rigidbody* rootBody = nullptr;
  TestBike* bike = nullptr;
  game::VehicleUserController* controller = nullptr;
  game::Steering* steering = nullptr;
  std::vector<RigWheel> wheels;

  // Builds the vehicle; `configure` may change anything before it is awoken.
  explicit VehicleRig(std::vector<WheelSpec> layout = QuadLayout(),
                      const std::function<void(VehicleRig&)>& configure = {}, Driver driver = Driver::Passive) {
    engine.BeginCreation();
    root = engine.CreateObject("Bike");
    rootBody = root->AddComponent<rt::Rigidbody>();
    rootBody->SetMass(100);
    rootBody->SetIsKinematic(true);
    rootBody->SetUseGravity(false);
    bike = root->AddComponent<TestBike>();
    if (driver == Driver::Passive)
      controller = root->AddComponent<PassiveController>();
    else
      controller = root->AddComponent<game::VehicleUserController>();
    controller->vehicle = bike;
    bike->body = rootBody;
    bike->parameters = {10, 2, 4, 100};
    rt::GameObject* marker = engine.CreateObject("CenterOfMass", &root->transform());
    marker->transform().SetLocalPosition({0, 0.1f, 0});
    bike->centerOfMass = &marker->transform();

    rt::GameObject* steeringObject = engine.CreateObject("Steering", &root->transform());
    steering = steeringObject->AddComponent<game::Steering>();
    steering->parameters = {"Steering", 500, 60, 20, 30, 5};
    bike->steering = steering;

    for (const WheelSpec& spec : layout) wheels.push_back(AddWheel(spec));
    for (const RigWheel& w : wheels) bike->wheels.push_back(w.wheel);
    if (configure) configure(*this);
    engine.EndCreation();
  }

  RigWheel AddWheel(const WheelSpec& spec) {
    RigWheel w;
    rt::Transform* parent = &root->transform();
    if (spec.steered) {
      rt::GameObject* hubObject = engine.CreateObject(spec.name + "Hub", &root->transform());
      hubObject->transform().SetLocalPosition(spec.position);
      w.hub = hubObject->AddComponent<rt::Rigidbody>();
      w.hub->SetUseGravity(false);
      w.turnJoint = hubObject->AddComponent<rt::HingeJoint>();
      w.turnJoint->SetConnectedBody(rootBody);
      w.turnJoint->SetAxis({0, -1, 0});
      parent = &hubObject->transform();
    }
    rt::GameObject* bodyObject = engine.CreateObject(spec.name + "Body", parent);
    bodyObject->transform().SetLocalPosition(spec.steered ? rt::Vec3{0, 0, 0} : spec.position);
    bodyObject->transform().SetLocalScale({0.6f, 0.6f, 0.6f});  // rolling radius 0.3 m
    bodyObject->AddComponent<rt::SphereCollider>()->SetRadius(0.5f);
    w.body = bodyObject->AddComponent<rt::Rigidbody>();
    w.body->SetUseGravity(false);
    w.body->SetAngularDrag(0);
    w.joint = bodyObject->AddComponent<rt::HingeJoint>();
    w.joint->SetConnectedBody(spec.steered ? w.hub : rootBody);
    w.joint->SetUseMotor(spec.useMotor);

    w.absorber = engine.CreateObject(spec.name + "Absorber", &root->transform());
    w.absorber->transform().SetLocalPosition(spec.position);
    w.pivot = engine.CreateObject(spec.name + "Pivot", &w.absorber->transform());
    w.object = engine.CreateObject(spec.name, &w.pivot->transform());
    w.wheel = w.object->AddComponent<game::Wheel>();
    game::Wheel& wheel = *w.wheel;
    wheel.body = w.body;
    wheel.bodyCollider = bodyObject->GetComponent<rt::SphereCollider>();
    wheel.joint = w.joint;
    wheel.connectedBody = rootBody;
    wheel.absorber = &w.absorber->transform();
    wheel.parameters.name = spec.name;
    wheel.parameters.useMotor = spec.useMotor;
    wheel.parameters.useBrake = spec.useBrake;
    wheel.maxVelocityMPS = 10;
    wheel.horsepower = 2;
    if (spec.steered) {
      wheel.turnBody = w.hub;
      wheel.turnJoint = w.turnJoint;
      wheel.steering = steering;
    }
    return w;
  }

  // The passive controller's smoothed steering, as the body's stabiliser reads it.
  void SetTurn(float turn) { static_cast<PassiveController*>(controller)->SetTurn(turn); }

  RigWheel& Named(const std::string& name) {
    for (RigWheel& w : wheels) {
      if (w.object->name == name) return w;
    }
    throw std::runtime_error("no wheel " + name);
  }
};

}  // namespace vehicletest
