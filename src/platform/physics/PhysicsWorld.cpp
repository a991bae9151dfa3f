/*
 * Forwards the public interface of the physics system to a WorldImpl that it owns for its whole
 * life. The simulation state sits behind that pointer, so code including the header needs no
 * definition of WorldImpl. What happens here is small: timing the step and turning "ignore" into
 * "collide" for the layer matrix.
 */
#include "platform/physics/PhysicsWorld.h"

#include "platform/physics/internal/WorldImpl.h"

namespace rt {

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), impl_(std::make_unique<phys::WorldImpl>(engine)) {}

// Defaulted here because unique_ptr needs the complete WorldImpl to delete it, and the header only
// forward-declares that type.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::FixedStep(float fixedDeltaTime) {
  // Must stay a named local declared before the step: its scope is what spans the call being
  // timed.
  FrameTimer timer(engine_, &FrameStats::physicsMs);
  impl_->Step(fixedDeltaTime);
}

const PhysicsSettings& PhysicsWorld::Settings() const {
  return impl_->Settings();
}
void PhysicsWorld::SetSettings(const PhysicsSettings& settings) {
  impl_->SetSettings(settings);
}
Vec3 PhysicsWorld::Gravity() const {
  return impl_->Settings().gravity;
}
void PhysicsWorld::SetGravity(Vec3 metresPerSecondSquared) {
  impl_->SetGravity(metresPerSecondSquared);
}

void PhysicsWorld::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  // The matrix stores which layers collide, so the flag is inverted: ignore = true becomes collide
  // = false.
  impl_->SetLayerCollision(layerA, layerB, !ignore);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layerA, int layerB) const {
  return !impl_->LayersCollide(layerA, layerB);
}

void PhysicsWorld::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
  impl_->SetIgnored(a, b, ignore);
}

bool PhysicsWorld::GetIgnoreCollision(const Collider& a, const Collider& b) const {
  // Pairs are looked up by the colliders' creation numbers, not by their addresses.
  return impl_->IsIgnored(a.CreationOrder(), b.CreationOrder());
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, RaycastHit* hit, float maxDistance, LayerMask layerMask,
                           QueryTriggers triggers) {
  return impl_->Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

int PhysicsWorld::OverlapSphere(Vec3 center, float radius, std::vector<Collider*>& out, LayerMask layerMask,
                                QueryTriggers triggers) {
  return impl_->OverlapSphere(center, radius, out, layerMask, triggers);
}

int64_t PhysicsWorld::StepCount() const {
  return impl_->StepCount();
}
PhysicsStats PhysicsWorld::Stats() const {
  return impl_->Stats();
}

}  // namespace rt
