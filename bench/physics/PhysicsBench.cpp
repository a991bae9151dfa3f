// Cost of the physics layer: 20 vehicles (a body and four wheels on motor-driven hinges)
// on a ground box, stepped through the runtime (components, Transform sync, contact events)
// and the same world built directly in Bullet. Prints the ratio of the two.
//
// Both worlds use the same shapes, masses, joints, solver iterations and step (0.02 s); the
// motors reverse every 200 steps so the vehicles stay on the ground however long it runs.

#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kVehicles = 20;
constexpr float kStep = 0.02f;            // s
constexpr int kReverseEvery = 200;        // steps
const rt::Vec3 kChassisSize{2, 0.5f, 4};  // m
constexpr float kChassisMass = 400;       // kg
constexpr float kWheelRadius = 0.4f;      // m
constexpr float kWheelMass = 20;          // kg
constexpr float kMotorSpeed = 360;        // deg/s
constexpr float kMotorTorque = 300;       // N·m
// The runtime averages two colliders' friction (0.6 each by default); Bullet multiplies.
const float kFriction = std::sqrt(0.6f);
const rt::Vec3 kWheelOffsets[4] = {
    {-1.2f, -0.3f, 1.4f}, {1.2f, -0.3f, 1.4f}, {-1.2f, -0.3f, -1.4f}, {1.2f, -0.3f, -1.4f}};

rt::Vec3 VehiclePosition(int i) {
  return {static_cast<float>(i % 5) * 8 - 16, 0.75f, static_cast<float>(i / 5) * 10 - 15};
}

struct RuntimeWorld {
  rt::Engine engine;
  std::vector<rt::HingeJoint*> hinges;
  int steps = 0;

  RuntimeWorld() {
    rt::GameObject* ground = engine.CreateObject("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<rt::BoxCollider>()->size = {200, 1, 200};
    for (int v = 0; v < kVehicles; ++v) {
      rt::GameObject* chassis = engine.CreateObject("Vehicle" + std::to_string(v));
      chassis->transform().SetPosition(VehiclePosition(v));
      chassis->AddComponent<rt::BoxCollider>()->size = kChassisSize;
      auto* body = chassis->AddComponent<rt::Rigidbody>();
      body->mass = kChassisMass;
      for (const rt::Vec3& offset : kWheelOffsets) {
        rt::GameObject* wheel = engine.CreateObject("Wheel", &chassis->transform());
        wheel->transform().SetLocalPosition(offset);
        wheel->AddComponent<rt::SphereCollider>()->radius = kWheelRadius;
        auto* wheelBody = wheel->AddComponent<rt::Rigidbody>();
        wheelBody->mass = kWheelMass;
        wheelBody->maxAngularVelocity = 50;
        auto* hinge = wheel->AddComponent<rt::HingeJoint>();
        hinge->connectedBody = body;
        hinge->axis = {1, 0, 0};
        hinge->useMotor = true;
        hinge->motor = rt::JointMotor{kMotorSpeed, kMotorTorque, false};
        hinges.push_back(hinge);
      }
    }
  }
  void Step() {
    if (++steps % kReverseEvery == 0) {
      for (rt::HingeJoint* h : hinges) h->motor.targetVelocity = -h->motor.targetVelocity;
    }
    engine.Frame(kStep);
  }
};

struct BulletWorld {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btBoxShape groundShape{btVector3(100, 0.5f, 100)};
  btBoxShape chassisShape{btVector3(kChassisSize.x / 2, kChassisSize.y / 2, kChassisSize.z / 2)};
  btSphereShape wheelShape{kWheelRadius};
  btCollisionObject ground;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btGeneric6DofSpring2Constraint>> hinges;
  int steps = 0;

  btRigidBody* MakeBody(float mass, btCollisionShape* shape, const btVector3& at) {
    btVector3 inertia;
    shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), at);
    bodies.push_back(std::make_unique<btRigidBody>(info));
    btRigidBody* b = bodies.back().get();
    b->forceActivationState(DISABLE_DEACTIVATION);
    b->setFriction(kFriction);
    world.addRigidBody(b);
    return b;
  }

  BulletWorld() {
    world.setGravity(btVector3(0, -9.81f, 0));
    world.getSolverInfo().m_numIterations = 10;
    ground.setCollisionShape(&groundShape);
    ground.setFriction(kFriction);
    ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    world.addCollisionObject(&ground);
    // The hinge frame: x along the axle (+x), at the wheel centre.
    const btTransform axle(btQuaternion::getIdentity(), btVector3(0, 0, 0));
    for (int v = 0; v < kVehicles; ++v) {
      const rt::Vec3 p = VehiclePosition(v);
      btRigidBody* chassis = MakeBody(kChassisMass, &chassisShape, btVector3(p.x, p.y, p.z));
      for (const rt::Vec3& o : kWheelOffsets) {
        btRigidBody* wheel = MakeBody(kWheelMass, &wheelShape, btVector3(p.x + o.x, p.y + o.y, p.z + o.z));
        const btTransform inChassis(btQuaternion::getIdentity(), btVector3(o.x, o.y, o.z));
        hinges.push_back(std::make_unique<btGeneric6DofSpring2Constraint>(*wheel, *chassis, axle, inChassis, RO_XYZ));
        btGeneric6DofSpring2Constraint& h = *hinges.back();
        h.setLinearLowerLimit(btVector3(0, 0, 0));
        h.setLinearUpperLimit(btVector3(0, 0, 0));
        h.setLimit(3, 1, -1);
        h.setLimit(4, 0, 0);
        h.setLimit(5, 0, 0);
        h.enableMotor(3, true);
        h.setTargetVelocity(3, kMotorSpeed * rt::kDeg2Rad);
        h.setMaxMotorForce(3, kMotorTorque);
        world.addConstraint(&h, true);
      }
    }
  }
  ~BulletWorld() {
    for (auto& h : hinges) world.removeConstraint(h.get());
    for (auto& b : bodies) world.removeRigidBody(b.get());
    world.removeCollisionObject(&ground);
  }
  void Step() {
    if (++steps % kReverseEvery == 0) {
      for (auto& h : hinges) h->setTargetVelocity(3, -h->getRotationalLimitMotor(0)->m_targetVelocity);
    }
    world.stepSimulation(kStep, 0);
    // Angular speed of the wheels is limited in the runtime; do the same here.
    for (auto& b : bodies) {
      const btVector3 w = b->getAngularVelocity();
      if (w.length2() > 50 * 50) b->setAngularVelocity(w * (50 / w.length()));
    }
  }
};

void BM_VehiclesThroughRuntime(benchmark::State& state) {
  RuntimeWorld w;
  for (int i = 0; i < 20; ++i) w.Step();
  for (auto _ : state) w.Step();
  state.counters["bodies"] = kVehicles * 5;
}
BENCHMARK(BM_VehiclesThroughRuntime)->Unit(benchmark::kMicrosecond);

void BM_VehiclesDirectlyInBullet(benchmark::State& state) {
  BulletWorld w;
  for (int i = 0; i < 20; ++i) w.Step();
  for (auto _ : state) w.Step();
  state.counters["bodies"] = kVehicles * 5;
}
BENCHMARK(BM_VehiclesDirectlyInBullet)->Unit(benchmark::kMicrosecond);

// Keeps the time per step of each benchmark so main can print their ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.iterations > 0 && r.run_type == Run::RT_Iteration) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto runtime = reporter.times.find("BM_VehiclesThroughRuntime");
  const auto direct = reporter.times.find("BM_VehiclesDirectlyInBullet");
  if (runtime != reporter.times.end() && direct != reporter.times.end() && direct->second > 0) {
    std::printf("runtime / direct Bullet, per step of %d vehicles: %.2f\n", kVehicles,
                runtime->second / direct->second);
  }
  benchmark::Shutdown();
  return 0;
}
