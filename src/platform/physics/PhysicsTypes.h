#pragma once
// Plain data shared by the physics components and queries: force modes, query options, hit
// and contact records, world bounds and the physics world's settings.
//
// Conventions: y up, +z forward, metres, kilograms, seconds; angles in degrees except
// rigid-body angular velocities, which are radians per second. World space unless a name
// says otherwise. Nothing here refers to the physics library.

#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/math/Math.h"

#include <cstdint>
#include <span>
#include <vector>

namespace rt {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

// For the components' setters: writes `value` and says whether that changed anything, so that
// a setting set again to what it was is not handed to the world.
template <class T>
bool AssignChanged(T& field, const T& value) {
  if (field == value) return false;
  field = value;
  return true;
}

// Layer masks: bit n selects layer n (0..31).
using LayerMask = uint32_t;
inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
inline constexpr int kLayerCount = 32;
inline constexpr LayerMask LayerBit(int layer) {
  return layer >= 0 && layer < kLayerCount ? 1u << layer : 0u;
}

// How AddForce and friends apply their vector.
//   Force          N, spread over the next fixed step (mass matters);
//   Acceleration   m/s², spread over the next fixed step (mass ignored);
//   Impulse        N·s, at once (mass matters);
//   VelocityChange m/s, at once (mass ignored).
// For torques read N·m, rad/s², N·m·s and rad/s.
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Whether a query reports trigger colliders. UseGlobal follows PhysicsSettings.
enum class QueryTriggers { UseGlobal, Ignore, Collide };

// Axes a rigid body may not move along or turn about (world axes), as bits.
namespace RigidbodyConstraints {
inline constexpr int kNone = 0;
inline constexpr int kFreezePositionX = 1 << 1;
inline constexpr int kFreezePositionY = 1 << 2;
inline constexpr int kFreezePositionZ = 1 << 3;
inline constexpr int kFreezeRotationX = 1 << 4;
inline constexpr int kFreezeRotationY = 1 << 5;
inline constexpr int kFreezeRotationZ = 1 << 6;
inline constexpr int kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ;
inline constexpr int kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ;
inline constexpr int kFreezeAll = kFreezePosition | kFreezeRotation;
}  // namespace RigidbodyConstraints

// An axis-aligned box in world space (m).
struct Bounds {
  Vec3 center{0, 0, 0};
  Vec3 extents{0, 0, 0};  // half the size along each axis
  Vec3 Min() const { return center - extents; }
  Vec3 Max() const { return center + extents; }
  Vec3 Size() const { return extents * 2.0f; }
  bool Contains(Vec3 p) const {
    const Vec3 lo = Min(), hi = Max();
    return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
  }
  // The point of the box nearest to `p` (p itself when inside).
  Vec3 ClosestPoint(Vec3 p) const { return glm::clamp(p, Min(), Max()); }
};

// The closest hit of a ray. The references read as missing once their targets are destroyed.
struct RaycastHit {
  Vec3 point{0, 0, 0};   // where the ray met the surface (world, m)
  Vec3 normal{0, 0, 0};  // surface normal there (world, unit length)
  float distance = 0;    // from the ray's origin (m)
  Ref<Collider> collider;
  Ref<Rigidbody> rigidbody;  // the collider's body; missing for static colliders
  int triangleIndex = -1;    // triangle of a mesh or terrain collider, else -1
};

// One point of contact, as seen by the behaviour receiving it.
struct ContactPoint {
  Vec3 point{0, 0, 0};   // world position (m), midway between the two surfaces
  Vec3 normal{0, 0, 0};  // unit normal pointing from the other collider towards this one
  float separation = 0;  // distance between the surfaces (m), negative when overlapping
  float impulse = 0;     // impulse the solver applied along the normal this step (N·s)
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// A collision, as seen by one side, handed to OnCollisionEnter / OnCollisionExit. It lives
// for the callback only: copy what must be kept (as Refs).
struct Collision {
  Collider* collider = nullptr;      // the other collider
  Rigidbody* rigidbody = nullptr;    // the other collider's body, null when it is static
  GameObject* gameObject = nullptr;  // the other body's object, else the other collider's
  Transform* transform = nullptr;    // gameObject's transform
  Collider* thisCollider = nullptr;  // this side's collider
  // Velocity of the other side relative to this one at the moment of impact (m/s, world):
  // other minus this, taken before the step that made the contact.
  Vec3 relativeVelocity{0, 0, 0};
  // Total impulse the solver applied to this side during the step (N·s, world).
  Vec3 impulse{0, 0, 0};
  std::span<const ContactPoint> contacts;  // empty for exits
  int ContactCount() const { return static_cast<int>(contacts.size()); }
  const ContactPoint& GetContact(int index) const { return contacts[static_cast<size_t>(index)]; }
};

// Counts for profiling and tests: what the world holds and how often it had to rebuild.
struct PhysicsStats {
  int colliders = 0, bodies = 0, joints = 0;
  int touchingPairs = 0;     // collider pairs touching after the last step
  int64_t bodyRebuilds = 0;  // bodies whose shape or mass were rebuilt, since the start
  int64_t shapeBuilds = 0;   // collider shapes built, since the start
};

// How the physics world simulates; a scene setting. Applied with PhysicsWorld::SetSettings.
struct PhysicsSettings {
  Vec3 gravity{0, -9.81f, 0};       // m/s², world
  int solverIterations = 10;        // contact and joint solver passes per fixed step
  bool queriesHitTriggers = false;  // what QueryTriggers::UseGlobal means
  // Collision matrix: bit b of entry a set means layers a and b collide. Kept symmetric by
  // IgnoreLayerCollision; 32 entries (missing entries mean "collides with everything").
  std::vector<int> layerCollisionMasks = std::vector<int>(kLayerCount, -1);

  RT_RECORD(PhysicsSettings) {
    RT_FIELD(gravity);
    RT_FIELD(solverIterations);
    RT_FIELD(queriesHitTriggers);
    RT_FIELD(layerCollisionMasks);
  }
};

}  // namespace rt
