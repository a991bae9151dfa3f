#pragma once
// The physics world: the runtime system that owns every body, shape and joint of the
// simulation. Created on first use (engine.Get<rt::PhysicsWorld>()), which the first
// collider, body or joint to awake does.
//
// Each fixed step (FixedStep(dt), after the behaviours' FixedUpdate) it:
//   1. applies what changed since the last step: components added or removed, settings
//      changed through the components' setters (only those components are looked at),
//      layers written, Transforms moved by game code (static colliders, kinematic bodies and
//      teleported dynamic bodies follow their Transforms);
//   2. advances the simulation by exactly dt in one step;
//   3. writes the dynamic bodies' poses to their Transforms (parents before children);
//   4. delivers trigger and collision enter/exit callbacks for pairs that started or
//      stopped touching, ordered by the creation order of the two colliders.
// With the engine's timing on, each step's wall-clock time goes to the frame's record
// (FrameStats::physicsMs). No game code runs inside the physics library. With the same scene, settings and input the
// results are bit-identical from run to run.
//
// Components register themselves; game code uses the settings, the layer matrix, ignore
// pairs and the queries (usually through rt::Physics).

#include "platform/camera/Ray.h"
#include "platform/core/Engine.h"
#include "platform/physics/PhysicsTypes.h"

#include <memory>
#include <span>
#include <vector>

namespace rt {

namespace phys {
class WorldImpl;
}

class PhysicsWorld final : public System {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;

  int Order() const override { return -100; }  // before other systems' fixed-step hooks
  void FixedStep(float fixedDeltaTime) override;

  const PhysicsSettings& Settings() const;
  void SetSettings(const PhysicsSettings& settings);
  Vec3 Gravity() const;
  void SetGravity(Vec3 metresPerSecondSquared);

  // The collision matrix between layers (0..31), kept symmetric.
  void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool GetIgnoreLayerCollision(int layerA, int layerB) const;
  // Pairs of colliders that never touch, whatever their layers. Forgotten when either
  // collider is destroyed.
  void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
  bool GetIgnoreCollision(const Collider& a, const Collider& b) const;

  // Queries; see rt::Physics.
  bool Raycast(Vec3 origin, Vec3 direction, RaycastHit* hit, float maxDistance, LayerMask layerMask,
               QueryTriggers triggers);
  int OverlapSphere(Vec3 center, float radius, std::vector<Collider*>& out, LayerMask layerMask,
                    QueryTriggers triggers);

  int64_t StepCount() const;  // fixed steps simulated so far
  PhysicsStats Stats() const;

  phys::WorldImpl& Impl() { return *impl_; }

 private:
  Engine& engine_;
  std::unique_ptr<phys::WorldImpl> impl_;
};

}  // namespace rt
