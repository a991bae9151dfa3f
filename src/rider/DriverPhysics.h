#pragma once
// DriverPhysics switches the rider between animated and physical. The rider is two copies of
// one hierarchy, node for node: the animated rider (the Driver's object, shown while riding)
// and the ragdoll (this component's object: a body, a collider and a joint per limb), and
// this component owns the ragdoll's colliders and bodies.
//
//   animated (SetActive(false, false), from creation and after every crash): the animated
//     rider shows, the ragdoll hides; its bodies are kinematic and carried along with the
//     vehicle, its colliders off, and it is snapped onto the rider's pose.
//   physical (SetActive(true, false)): the ragdoll shows instead, snapped onto the rider's
//     pose, its colliders on and its bodies free, the root body thrown with the vehicle's
//     motion at its place.
//   dead (SetActive(any, true), once and for good): as physical, from the rider's pose at that
//     moment but without any throw, with a little drag on every body; the rider stops riding
//     (its Driver and animator switch off). The rider falls off as it sat.
// A collider on an object named "HitBox" is never switched: weapon hits land on the rider
// whatever its mode.
//
// The hierarchies are gathered once (OnAwake, called by the Driver on creation); switching
// then allocates nothing.

#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "vehicle/RiderHooks.h"

#include <vector>

namespace rt {
class Collider;
class Rigidbody;
class SkinnedMeshRenderer;
}  // namespace rt

namespace game {

class CrashChecker;
class Driver;

class DriverPhysics : public rt::Behaviour, public DriverPhysicsHooks {
  RT_COMPONENT(DriverPhysics, rt::Behaviour)
 public:
  static constexpr float kDeadDrag = 0.5f;  // drag and angular drag of a fallen rider (1/s)

  rt::Ref<Driver> driver;                // the animated rider
  rt::Ref<DriverPhysics> driverPhysics;  // the ragdoll: this component's own object unless set
  rt::Ref<rt::Rigidbody> rootBody;       // the ragdoll's root body, thrown when it takes over
  std::vector<rt::Ref<rt::SkinnedMeshRenderer>> ragdollRender;  // gathered from the ragdoll if left empty
  std::vector<rt::Ref<rt::SkinnedMeshRenderer>> driverRender;   // gathered from the rider if left empty
  std::vector<rt::Ref<rt::Transform>> driverTransforms;         // the rider's nodes, root first, depth first
  std::vector<rt::Ref<rt::Transform>> ragdollTransforms;        // the ragdoll's, in the same order
  rt::Ref<CrashChecker> crashChecker;                           // not read
  std::vector<rt::Ref<rt::Collider>> colliders;                 // own hierarchy's, gathered
  std::vector<rt::Ref<rt::Rigidbody>> bodyes;                   // own hierarchy's, gathered

  // Gathers the arrays above.
  void OnAwake();
  // Animated (false), physical (true), or dead (`isDead`, whatever `value`).
  void SetActive(bool value, bool isDead) override;

 private:
  void ShowRagdoll(bool ragdoll);
  void SwitchColliders(bool on);
  void CopyRiderPose();
  rt::Transform* RagdollRoot() const;
};

}  // namespace game
