#pragma once
// What every joint shares: it holds its object's Rigidbody to a connected body (or to the
// world) at one pivot, and lets the pair turn only as its kind allows (HingeJoint: about one
// axis; ConeTwistJoint: within a cone and a twist range).
//
// A joint needs a Rigidbody on its own object. It is created in the physics world at the next
// fixed step once both bodies are there, and removed when disabled, destroyed, or when either
// body leaves the world; its angles count from the pose at creation. Its settings are set
// through the setters; changing the body, anchor or axes rebuilds it before the next step, as
// does a change of either body's centre of mass (colliders switched on or off, say); the
// angles then count from the pose at rebuilding.
//
// Joint itself is abstract: scene files name the kinds.

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/physics/PhysicsTypes.h"

namespace rt {

class Rigidbody;

namespace phys {
struct JointProxy;
class WorldImpl;
}  // namespace phys

class Joint : public Behaviour {
  RT_COMPONENT(Joint, Behaviour)
 public:
  const Ref<Rigidbody>& connectedBody() const { return connectedBody_; }
  Vec3 anchor() const { return anchor_; }
  Vec3 axis() const { return axis_; }
  bool autoConfigureConnectedAnchor() const { return autoConfigureConnectedAnchor_; }
  Vec3 connectedAnchor() const { return connectedAnchor_; }
  bool enableCollision() const { return enableCollision_; }
  void SetConnectedBody(Ref<Rigidbody> body);
  void SetAnchor(Vec3 objectFrame) { SetAndNote(anchor_, objectFrame); }
  void SetAxis(Vec3 objectFrame) { SetAndNote(axis_, objectFrame); }
  void SetAutoConfigureConnectedAnchor(bool on) { SetAndNote(autoConfigureConnectedAnchor_, on); }
  void SetConnectedAnchor(Vec3 position) { SetAndNote(connectedAnchor_, position); }
  void SetEnableCollision(bool on) { SetAndNote(enableCollision_, on); }

  ~Joint() override = 0;

  bool IsInWorld() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  phys::JointProxy* Proxy() const { return proxy_; }
  // Hands the joint to the world to look at before the next step.
  void Changed();
  template <class T>
  void SetAndNote(T& field, const T& value) {
    if (AssignChanged(field, value)) Changed();
  }

 private:
  friend class phys::WorldImpl;
  phys::JointProxy* proxy_ = nullptr;  // owned by the physics world while enabled
  Ref<Rigidbody> connectedBody_;  // missing: the joint holds to the world
  Vec3 anchor_{0, 0, 0};          // pivot (object frame of this body, m)
  Vec3 axis_{1, 0, 0};            // main axis (object frame of this body): the hinge or the twist axis
  // When set, the connected anchor is where the pivot is at creation (and written into
  // connectedAnchor); otherwise connectedAnchor is used: in the connected body's object
  // frame, or in world space without a connected body.
  bool autoConfigureConnectedAnchor_ = true;
  Vec3 connectedAnchor_{0, 0, 0};
  bool enableCollision_ = false;  // whether the two bodies collide with each other
};

}  // namespace rt
