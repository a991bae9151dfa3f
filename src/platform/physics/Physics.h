#pragma once
// The physics queries and world-wide switches, on the current engine's physics world (made
// on first use). Results reflect the world as of the last fixed step, plus colliders added
// or removed and settings changed since (those are applied before the query runs).
//
// Queries skip trigger colliders unless asked (QueryTriggers::Collide, or UseGlobal with
// PhysicsSettings::queriesHitTriggers). Layer masks select the layers of the colliders'
// objects (bit n for layer n; all layers by default).

#include "platform/camera/Ray.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/Rigidbody.h"

#include <limits>
#include <span>
#include <vector>

namespace rt {

class PhysicsWorld;

class Physics {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  static PhysicsWorld& World();

  // The closest hit along the ray within maxDistance (m).
  static bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                      LayerMask layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
  static bool Raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfinity, LayerMask layerMask = kAllLayers,
                      QueryTriggers triggers = QueryTriggers::UseGlobal);
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity, LayerMask layerMask = kAllLayers,
                      QueryTriggers triggers = QueryTriggers::UseGlobal);

  // Every collider touching or inside the sphere, ordered by creation (repeatable).
  static std::vector<Collider*> OverlapSphere(Vec3 center, float radius, LayerMask layerMask = kAllLayers,
                                              QueryTriggers triggers = QueryTriggers::UseGlobal);
  // The same into a caller's buffer, without allocating once it has room; returns the count.
  static int OverlapSphereNonAlloc(Vec3 center, float radius, std::vector<Collider*>& results,
                                   LayerMask layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
  static bool CheckSphere(Vec3 center, float radius, LayerMask layerMask = kAllLayers,
                          QueryTriggers triggers = QueryTriggers::UseGlobal);

  static void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
  static bool GetIgnoreCollision(const Collider& a, const Collider& b);
  static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layerA, int layerB);

  static Vec3 Gravity();
  static void SetGravity(Vec3 metresPerSecondSquared);
};

}  // namespace rt
