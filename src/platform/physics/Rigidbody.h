#pragma once
// A rigid body: puts its object under the physics world's control. Dynamic bodies are moved
// by gravity, forces, contacts and joints, and the world writes their pose back to the
// Transform after every fixed step; kinematic bodies follow their Transform (or
// MovePosition / MoveRotation) and push dynamic bodies without being pushed.
//
// Its shape is the compound of the enabled colliders on its object and on child objects that
// have no body of their own; mass is spread over them by volume. A body added at run time
// takes over the colliders already there. It is simulated while enabled and its object is
// active; disabling removes it from the world (its colliders become static) until enabled.
//
// Its settings are set through their setters at any time; the world applies them before the
// next fixed step (or at once, for the functions below), looking only at the bodies whose
// settings changed. Writing the Transform of a body moves it there
// (a teleport, velocity kept). Switching isKinematic keeps the body where its Transform is;
// the functions below see the switch at once, so a body let go and given a velocity in one
// go keeps that velocity. A kinematic body let go starts at rest. Sleeping is off: every body is simulated every step, which
// keeps runs repeatable. A kinematic body that nothing can meet (no enabled collider or
// trigger of its own, no joint to a dynamic body) is left out of the simulation until
// something could: it reads at its Transform's pose and at rest, and it is back in place the
// moment it gets a collider, turns dynamic, is joined to a dynamic body or is moved.

#include "platform/core/Component.h"
#include "platform/physics/PhysicsTypes.h"

namespace rt {

namespace phys {
struct BodyProxy;
class WorldImpl;
}  // namespace phys

class Rigidbody : public Behaviour {
  RT_COMPONENT(Rigidbody, Behaviour)
 public:
  float mass() const { return mass_; }
  float drag() const { return drag_; }
  float angularDrag() const { return angularDrag_; }
  bool useGravity() const { return useGravity_; }
  bool isKinematic() const { return isKinematic_; }
  float maxAngularVelocity() const { return maxAngularVelocity_; }
  int constraints() const { return constraints_; }
  Vec3 centerOfMass() const { return centerOfMass_; }
  bool automaticCenterOfMass() const { return automaticCenterOfMass_; }
  Vec3 inertiaTensor() const { return inertiaTensor_; }
  void SetMass(float kilograms);
  void SetDrag(float perSecond);
  void SetAngularDrag(float perSecond);
  void SetUseGravity(bool on);
  void SetIsKinematic(bool on);
  void SetMaxAngularVelocity(float radiansPerSecond);
  void SetConstraints(int frozenAxes);
  void SetInertiaTensor(Vec3 moments);

  ~Rigidbody() override;

  // Velocity of the centre of mass (m/s, world) and spin (rad/s, world).
  Vec3 Velocity() const;
  void SetVelocity(Vec3 metresPerSecond);
  Vec3 AngularVelocity() const;
  void SetAngularVelocity(Vec3 radiansPerSecond);
  // Velocity of the body at a world point (m/s, world).
  Vec3 GetPointVelocity(Vec3 worldPoint) const;

  // Pose of the body's object as the world holds it (m, world). Setting teleports it (and
  // its Transform) at once, velocity kept.
  Vec3 Position() const;
  void SetPosition(Vec3 world);
  Quat Rotation() const;
  void SetRotation(Quat world);
  Vec3 WorldCenterOfMass() const;
  // Manual centre of mass (m, object frame), or back to automatic; applied before the next
  // fixed step.
  void SetCenterOfMass(Vec3 local);
  void ResetCenterOfMass();
  void SetAutomaticCenterOfMass(bool on);
  // Moves the body to a pose during the next fixed step. A kinematic body sweeps there and
  // pushes what it meets; a dynamic body is placed there.
  void MovePosition(Vec3 world);
  void MoveRotation(Quat world);

  // Forces and torques, in world axes or the body's own (Relative) axes. See ForceMode.
  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  // A force at a world point (pushes and turns).
  void AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
  // A blast of `explosionForce` (N, or N·s for impulses) at `explosionPosition`, falling off
  // linearly to zero at `explosionRadius` (m; 0 means no fall-off) with the distance to the
  // nearest point of the body's colliders, applied there, away from the centre. A body
  // farther than the radius is untouched. `upwardsModifier` (m) moves the centre down for
  // the direction only, lifting what it pushes.
  void AddExplosionForce(float explosionForce, Vec3 explosionPosition, float explosionRadius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);

  // No body sleeps (see above): these exist for game code written for bodies that do.
  bool IsSleeping() const { return false; }
  void WakeUp() {}

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class phys::WorldImpl;
  phys::BodyProxy* Live() const;      // the body in the world, built if pending; null if none
  void Changed();                     // hands the body to the world to look at before the next step
  phys::BodyProxy* proxy_ = nullptr;  // owned by the physics world while enabled

  float mass_ = 1;             // kg (> 0)
  float drag_ = 0;             // linear damping (1/s): v *= 1 / (1 + drag * dt) each step
  float angularDrag_ = 0.05f;  // angular damping (1/s), the same way
  bool useGravity_ = true;
  bool isKinematic_ = false;
  float maxAngularVelocity_ = 7;                   // rad/s, the spin is clamped to this after each step
  int constraints_ = RigidbodyConstraints::kNone;  // frozen world axes (RigidbodyConstraints bits)
  // Centre of mass (m, object frame). While automaticCenterOfMass is set the world writes
  // the centroid of the colliders here; setting one turns it off.
  Vec3 centerOfMass_{0, 0, 0};
  bool automaticCenterOfMass_ = true;
  // Principal moments of inertia about the centre of mass, along the object's axes (kg·m²).
  // All zero: taken from the colliders (a 0.5 m ball of the body's mass without any). A light
  // link between heavy bodies (a suspension arm) may be given more than its shape has, so
  // that the springs and dampers on its joints stay steady.
  Vec3 inertiaTensor_{0, 0, 0};
};

}  // namespace rt
