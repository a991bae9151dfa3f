/*
 * Forwards static calls to the PhysicsWorld of the current engine, so game code needs no world
 * reference of its own. Each call fetches the world again through World(), so it follows whichever
 * engine is current at that moment. Arguments pass through unchanged; what the wrappers add is the
 * form of the result: a hit record or none, a new vector, a caller's buffer or a plain yes or no.
 */
#include "platform/physics/Physics.h"

#include "platform/physics/PhysicsWorld.h"

namespace rt {

PhysicsWorld& Physics::World() {
  return Engine::Current().Get<PhysicsWorld>();
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, LayerMask layerMask,
                      QueryTriggers triggers) {
  return World().Raycast(origin, direction, &hit, maxDistance, layerMask, triggers);
}

// Passes null for the hit record, so the same world query answers only whether something was hit.
bool Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask layerMask, QueryTriggers triggers) {
  return World().Raycast(origin, direction, nullptr, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, LayerMask layerMask, QueryTriggers triggers) {
  return World().Raycast(ray.origin, ray.direction, &hit, maxDistance, layerMask, triggers);
}

// Builds a new vector on each call; for repeated queries OverlapSphereNonAlloc can reuse one
// buffer.
std::vector<Collider*> Physics::OverlapSphere(Vec3 center, float radius, LayerMask layerMask, QueryTriggers triggers) {
  std::vector<Collider*> out;
  World().OverlapSphere(center, radius, out, layerMask, triggers);
  return out;
}

int Physics::OverlapSphereNonAlloc(Vec3 center, float radius, std::vector<Collider*>& results, LayerMask layerMask,
                                   QueryTriggers triggers) {
  return World().OverlapSphere(center, radius, results, layerMask, triggers);
}

bool Physics::CheckSphere(Vec3 center, float radius, LayerMask layerMask, QueryTriggers triggers) {
  // Kept per thread so its capacity survives between calls. The pointers left in it may outlive
  // their colliders, so only the returned count may be used.
  thread_local std::vector<Collider*> scratch;
  return World().OverlapSphere(center, radius, scratch, layerMask, triggers) > 0;
}

void Physics::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
  World().IgnoreCollision(a, b, ignore);
}
bool Physics::GetIgnoreCollision(const Collider& a, const Collider& b) {
  return World().GetIgnoreCollision(a, b);
}
void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  World().IgnoreLayerCollision(layerA, layerB, ignore);
}
bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
  return World().GetIgnoreLayerCollision(layerA, layerB);
}

Vec3 Physics::Gravity() {
  return World().Gravity();
}
void Physics::SetGravity(Vec3 metresPerSecondSquared) {
  World().SetGravity(metresPerSecondSquared);
}

}  // namespace rt
