// Cost of the physics layer over Bullet itself: one world description (a ground box and a
// fleet of four-wheeled vehicles: a box chassis and four ball wheels on motor-driven hinges,
// with friction, drag, angular drag and spin clamps) built once through the runtime
// (components, Transform sync, contact events) and once directly in Bullet, stepped alike.
// Prints the ratio of the two at 20 and 100 vehicles, by the thread's cycles (with its
// instructions and CPU time beside them; see support/CpuCounters.h): once from the two
// benchmarks of each build, once from both builds stepped in turns in one benchmark, which
// holds better on a busy machine.
//
// The set-up runs both worlds side by side for a few hundred steps first and stops the
// program unless they agree by outcome (chassis speed, wheel spin, distance driven and ride
// height of every vehicle), so the ratio always compares the same work. The motors reverse
// every 200 steps so the vehicles stay on the ground however long it runs.

#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "RatioReporter.h"
#include "support/CpuCounters.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// A body's mass and the settings the runtime applies around Bullet's step.
struct BodyDescription {
  float mass = 1;         // kg
  float friction = 0.6f;  // the collider's
  float drag = 0;         // 1/s
  float angularDrag = 0;  // 1/s
  float spinLimit = 7;    // rad/s
};

// Everything both builds read; nothing else differs between them.
struct WorldDescription {
  float step = 0.02f;  // s
  int solverIterations = 10;
  int reverseEvery = 200;  // steps between motor reversals
  rt::Vec3 groundSize{400, 1, 400};  // m, top face at y = 0
  float groundFriction = 0.8f;
  rt::Vec3 chassisSize{2, 0.5f, 4};  // m
  BodyDescription chassis{400, 0.5f, 0.1f, 0.5f, 7};
  float wheelRadius = 0.4f;  // m
  BodyDescription wheel{20, 1.0f, 0, 0.05f, 50};
  float motorSpeed = 360;            // deg/s about the axle (+x)
  float motorTorque = 300;           // N·m
  float rideHeight = 0.75f;          // m, chassis centre above the ground at the start
  rt::Vec3 wheelOffsets[4] = {{-1.2f, -0.3f, 1.4f}, {1.2f, -0.3f, 1.4f}, {-1.2f, -0.3f, -1.4f}, {1.2f, -0.3f, -1.4f}};

  // Vehicles 8 m apart across and 10 m apart along, ten to a row.
  rt::Vec3 VehiclePosition(int i) const {
    return {static_cast<float>(i % 10) * 8 - 36, rideHeight, static_cast<float>(i / 10) * 10 - 45};
  }
};
const WorldDescription kWorld;

// What a vehicle did, for comparing the two builds.
struct Outcome {
  float speed = 0;     // chassis speed (m/s)
  float spin = 0;      // mean wheel spin about the axle (rad/s)
  float distance = 0;  // chassis travel from its start on the ground plane (m)
  float height = 0;    // chassis centre above the ground (m)
};

// A collider's friction and a body on `object` as `d` describes them.
template <class Shape>
rt::Rigidbody* AddBody(rt::GameObject& object, Shape& collider, const BodyDescription& d) {
  collider.SetFriction(d.friction);
  auto* body = object.AddComponent<rt::Rigidbody>();
  body->SetMass(d.mass);
  body->SetDrag(d.drag);
  body->SetAngularDrag(d.angularDrag);
  body->SetMaxAngularVelocity(d.spinLimit);
  return body;
}

struct RuntimeWorld {
  rt::Engine engine;
  std::vector<rt::HingeJoint*> hinges;
  std::vector<rt::Rigidbody*> chassis;
  std::vector<rt::Rigidbody*> wheels;
  int steps = 0;

  explicit RuntimeWorld(int vehicles) {
    const WorldDescription& d = kWorld;
    engine.SetFixedDeltaTime(d.step);
    rt::PhysicsWorld& physics = engine.Get<rt::PhysicsWorld>();
    rt::PhysicsSettings settings = physics.Settings();
    settings.solverIterations = d.solverIterations;
    physics.SetSettings(settings);
    rt::GameObject* ground = engine.CreateObject("Ground");
    ground->transform().SetPosition({0, -d.groundSize.y / 2, 0});
    auto* groundBox = ground->AddComponent<rt::BoxCollider>();
    groundBox->SetSize(d.groundSize);
    groundBox->SetFriction(d.groundFriction);
    for (int v = 0; v < vehicles; ++v) {
      rt::GameObject* car = engine.CreateObject("Vehicle" + std::to_string(v));
      car->transform().SetPosition(d.VehiclePosition(v));
      auto* box = car->AddComponent<rt::BoxCollider>();
      box->SetSize(d.chassisSize);
      rt::Rigidbody* body = AddBody(*car, *box, d.chassis);
      chassis.push_back(body);
      for (const rt::Vec3& offset : d.wheelOffsets) {
        rt::GameObject* wheel = engine.CreateObject("Wheel", &car->transform());
        wheel->transform().SetLocalPosition(offset);
        auto* ball = wheel->AddComponent<rt::SphereCollider>();
        ball->SetRadius(d.wheelRadius);
        wheels.push_back(AddBody(*wheel, *ball, d.wheel));
        auto* hinge = wheel->AddComponent<rt::HingeJoint>();
        hinge->SetConnectedBody(body);
        hinge->SetAxis({1, 0, 0});
        hinge->SetUseMotor(true);
        hinge->SetMotor(rt::JointMotor{d.motorSpeed, d.motorTorque, false});
        hinges.push_back(hinge);
      }
    }
  }
  void Step() {
    if (++steps % kWorld.reverseEvery == 0) {
      for (rt::HingeJoint* h : hinges) {
        rt::JointMotor reversed = h->motor();
        reversed.targetVelocity = -reversed.targetVelocity;
        h->SetMotor(reversed);
      }
    }
    engine.Frame(kWorld.step);
  }
  Outcome Of(int v) const {
    Outcome o;
    const rt::Rigidbody& c = *chassis[static_cast<size_t>(v)];
    const rt::Vec3 p = c.transform().Position();
    const rt::Vec3 start = kWorld.VehiclePosition(v);
    o.speed = rt::Magnitude(c.Velocity());
    for (int w = 0; w < 4; ++w) {
      const rt::Rigidbody& wheel = *wheels[static_cast<size_t>(v * 4 + w)];
      o.spin += rt::Dot(wheel.AngularVelocity(), wheel.transform().Right()) / 4;
    }
    o.distance = std::hypot(p.x - start.x, p.z - start.z);
    o.height = p.y;
    return o;
  }
};

// The same description written the way one would write it for Bullet alone. The runtime
// averages two colliders' frictions where Bullet multiplies them; only wheels and chassis
// ever touch the ground, so the ground keeps 1 and each of the others the average it has
// with the ground.
struct BulletWorld {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btBoxShape groundShape{btVector3(kWorld.groundSize.x / 2, kWorld.groundSize.y / 2, kWorld.groundSize.z / 2)};
  btBoxShape chassisShape{btVector3(kWorld.chassisSize.x / 2, kWorld.chassisSize.y / 2, kWorld.chassisSize.z / 2)};
  btSphereShape wheelShape{kWorld.wheelRadius};
  btCollisionObject ground;
  struct Body {
    std::unique_ptr<btRigidBody> body;
    BodyDescription d;
  };
  std::vector<Body> bodies;  // per vehicle: the chassis, then its four wheels
  std::vector<std::unique_ptr<btGeneric6DofSpring2Constraint>> hinges;
  int steps = 0;

  btRigidBody* MakeBody(const BodyDescription& d, btCollisionShape* shape, const btVector3& at) {
    btVector3 inertia;
    shape->calculateLocalInertia(d.mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(d.mass, nullptr, shape, inertia);
    info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), at);
    bodies.push_back(Body{std::make_unique<btRigidBody>(info), d});
    btRigidBody* b = bodies.back().body.get();
    b->forceActivationState(DISABLE_DEACTIVATION);
    b->setFriction(0.5f * (d.friction + kWorld.groundFriction));
    world.addRigidBody(b);
    return b;
  }

  explicit BulletWorld(int vehicles) {
    const WorldDescription& d = kWorld;
    bodies.reserve(static_cast<size_t>(vehicles) * 5);
    world.setGravity(btVector3(0, -9.81f, 0));
    world.getSolverInfo().m_numIterations = d.solverIterations;
    world.setForceUpdateAllAabbs(false);
    ground.setCollisionShape(&groundShape);
    ground.setFriction(1);
    ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -d.groundSize.y / 2, 0)));
    for (int v = 0; v < vehicles; ++v) {
      const rt::Vec3 p = d.VehiclePosition(v);
      btRigidBody* car = MakeBody(d.chassis, &chassisShape, btVector3(p.x, p.y, p.z));
      for (const rt::Vec3& o : d.wheelOffsets) {
        const btVector3 at(p.x + o.x, p.y + o.y, p.z + o.z);
        btRigidBody* wheel = MakeBody(d.wheel, &wheelShape, at);
        // The hinge frame: x along the axle, at the wheel centre.
        const btTransform pivot(btQuaternion::getIdentity(), at);
        hinges.push_back(std::make_unique<btGeneric6DofSpring2Constraint>(
            *wheel, *car, wheel->getCenterOfMassTransform().inverse() * pivot,
            car->getCenterOfMassTransform().inverse() * pivot, RO_XYZ));
        btGeneric6DofSpring2Constraint& h = *hinges.back();
        h.setLinearLowerLimit(btVector3(0, 0, 0));
        h.setLinearUpperLimit(btVector3(0, 0, 0));
        h.setLimit(3, 1, -1);
        h.setLimit(4, 0, 0);
        h.setLimit(5, 0, 0);
        // The runtime's hinges take out 80 % of their drift each step, not Bullet's 20 %.
        for (int axis = 0; axis < 6; ++axis) h.setParam(BT_CONSTRAINT_STOP_ERP, 0.8f, axis);
        h.enableMotor(3, true);
        h.setTargetVelocity(3, d.motorSpeed * rt::kDeg2Rad);
        h.setMaxMotorForce(3, d.motorTorque);
        world.addConstraint(&h, true);
      }
    }
    // Last, as the runtime places its static colliders after its bodies: the order of the
    // pairs decides the order the solver takes the contacts in.
    world.addCollisionObject(&ground);
  }
  ~BulletWorld() {
    for (auto& h : hinges) world.removeConstraint(h.get());
    for (auto& b : bodies) world.removeRigidBody(b.body.get());
    world.removeCollisionObject(&ground);
  }
  void Step() {
    const float dt = kWorld.step;
    if (++steps % kWorld.reverseEvery == 0) {
      for (auto& h : hinges) h->setTargetVelocity(3, -h->getRotationalLimitMotor(0)->m_targetVelocity);
    }
    for (Body& b : bodies) {
      if (b.d.drag > 0) b.body->setLinearVelocity(b.body->getLinearVelocity() * (1.0f / (1.0f + b.d.drag * dt)));
      if (b.d.angularDrag > 0)
        b.body->setAngularVelocity(b.body->getAngularVelocity() * (1.0f / (1.0f + b.d.angularDrag * dt)));
    }
    world.stepSimulation(dt, 0);
    for (Body& b : bodies) {
      const btVector3 w = b.body->getAngularVelocity();
      const float limit = b.d.spinLimit;
      if (w.length2() > limit * limit) b.body->setAngularVelocity(w * (limit / w.length()));
    }
  }
  Outcome Of(int v) const {
    Outcome o;
    const btRigidBody& c = *bodies[static_cast<size_t>(v) * 5].body;
    const btVector3 p = c.getCenterOfMassPosition();
    const rt::Vec3 start = kWorld.VehiclePosition(v);
    o.speed = c.getLinearVelocity().length();
    for (int w = 1; w <= 4; ++w) {
      const btRigidBody& wheel = *bodies[static_cast<size_t>(v) * 5 + static_cast<size_t>(w)].body;
      o.spin += wheel.getAngularVelocity().dot(wheel.getWorldTransform().getBasis().getColumn(0)) / 4;
    }
    o.distance = std::hypot(p.x() - start.x, p.z() - start.z);
    o.height = p.y();
    return o;
  }
};

// Runs both builds side by side past a motor reversal and stops the program unless every
// vehicle ends the same way in both.
void CheckSameOutcome(int vehicles) {
  RuntimeWorld runtime(vehicles);
  BulletWorld direct(vehicles);
  constexpr int kSteps = 300;
  for (int i = 0; i < kSteps; ++i) {
    runtime.Step();
    direct.Step();
  }
  struct Check {
    const char* what;
    float Outcome::*field;
    float tolerance;
  };
  const Check checks[] = {{"chassis speed (m/s)", &Outcome::speed, 1e-3f},
                          {"wheel spin (rad/s)", &Outcome::spin, 1e-2f},
                          {"distance driven (m)", &Outcome::distance, 1e-3f},
                          {"ride height (m)", &Outcome::height, 1e-4f}};
  bool moved = false;
  for (int v = 0; v < vehicles; ++v) {
    const Outcome a = runtime.Of(v), b = direct.Of(v);
    moved = moved || b.distance > 1;
    for (const Check& c : checks) {
      if (std::abs(a.*c.field - b.*c.field) > c.tolerance) {
        std::fprintf(stderr, "the two builds of %d vehicles differ after %d steps: vehicle %d %s is %g through the "
                     "runtime and %g directly in Bullet\n", vehicles, kSteps, v, c.what, a.*c.field, b.*c.field);
        std::exit(1);
      }
    }
  }
  if (!moved) {
    std::fprintf(stderr, "the vehicles did not drive in %d steps: the comparison would say nothing\n", kSteps);
    std::exit(1);
  }
}

void BM_VehiclesThroughRuntime(benchmark::State& state) {
  const int vehicles = static_cast<int>(state.range(0));
  RuntimeWorld w(vehicles);
  for (int i = 0; i < 20; ++i) w.Step();
  benchsupport::CpuMeter meter(state);
  for (auto _ : state) w.Step();
  meter.Finish();
  state.counters["bodies"] = vehicles * 5;
}
BENCHMARK(BM_VehiclesThroughRuntime)->Arg(20)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_VehiclesDirectlyInBullet(benchmark::State& state) {
  const int vehicles = static_cast<int>(state.range(0));
  BulletWorld w(vehicles);
  for (int i = 0; i < 20; ++i) w.Step();
  benchsupport::CpuMeter meter(state);
  for (auto _ : state) w.Step();
  meter.Finish();
  state.counters["bodies"] = vehicles * 5;
}
BENCHMARK(BM_VehiclesDirectlyInBullet)->Arg(20)->Arg(100)->Unit(benchmark::kMicrosecond);

// Both builds stepped in turns of a few steps, each turn measured on its own: the two see the
// same load from moment to moment, so their ratio holds where the separate benchmarks' ratio
// swings with what else the machine is doing between them. A turn of several steps lets each
// build find its own data back in the caches, as it does when stepped alone.
void BM_VehiclesSideBySide(benchmark::State& state) {
  const int vehicles = static_cast<int>(state.range(0));
  RuntimeWorld runtime(vehicles);
  BulletWorld direct(vehicles);
  for (int i = 0; i < 20; ++i) {
    runtime.Step();
    direct.Step();
  }
  benchsupport::PairedMeter meter(state);
  constexpr int kTurn = 5;  // steps
  for (auto _ : state) {
    meter.Measure(0, [&] {
      for (int i = 0; i < kTurn; ++i) runtime.Step();
    });
    meter.Measure(1, [&] {
      for (int i = 0; i < kTurn; ++i) direct.Step();
    });
  }
  meter.Finish("runtime", "direct", kTurn);
}
BENCHMARK(BM_VehiclesSideBySide)->Arg(20)->Arg(100)->Unit(benchmark::kMicrosecond)->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  for (int vehicles : {20, 100}) CheckSameOutcome(vehicles);
  benchsupport::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (int vehicles : {20, 100}) {
    const benchsupport::Ratios ratio = reporter.Ratio("BM_VehiclesThroughRuntime/" + std::to_string(vehicles),
                                                      "BM_VehiclesDirectlyInBullet/" + std::to_string(vehicles));
    if (ratio.Work() > 0)
      std::printf("runtime / direct Bullet, per step of %d vehicles: %s\n", vehicles, ratio.Text().c_str());
    if (const benchsupport::Ratios paired = reporter.Paired("BM_VehiclesSideBySide/" + std::to_string(vehicles));
        paired.Work() > 0)
      std::printf("runtime / direct Bullet, per step of %d vehicles, side by side: %s\n", vehicles,
                  paired.Text().c_str());
  }
  benchmark::Shutdown();
  return 0;
}
