/*
 * Ties a joint's lifetime to its proxy in the physics world, as Collider does for shapes. Enabling
 * adds the joint, disabling removes it, and a changed setting queues the proxy through
 * NoteChanged.
 */
#include "platform/physics/Joint.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/internal/WorldImpl.h"

namespace rt {

RT_REGISTER(Joint) {
  t.Field<&Joint::connectedBody_>("connectedBody");
  t.Field<&Joint::anchor_>("anchor");
  t.Field<&Joint::axis_>("axis");
  t.Field<&Joint::autoConfigureConnectedAnchor_>("autoConfigureConnectedAnchor");
  t.Field<&Joint::connectedAnchor_>("connectedAnchor");
  t.Field<&Joint::enableCollision_>("enableCollision");
}

void Joint::Changed() {
  if (proxy_) proxy_->world->NoteChanged(*proxy_);
}

void Joint::SetConnectedBody(Ref<Rigidbody> body) {
  // Compares handles, so setting the same body again does not queue the joint.
  if (body.handle() == connectedBody_.handle()) return;
  connectedBody_ = body;
  Changed();
}

Joint::~Joint() {
  // OnDisable always comes first; this only guards against a world left pointing here.
  if (proxy_) proxy_->world->RemoveJoint(*this);
}

void Joint::Awake() {
  Engine::Current().Get<PhysicsWorld>();
}

void Joint::OnEnable() {
  Engine::Current().Get<PhysicsWorld>().Impl().AddJoint(*this);
}

void Joint::OnDisable() {
  if (auto* world = Engine::Current().Find<PhysicsWorld>()) world->Impl().RemoveJoint(*this);
}

bool Joint::IsInWorld() const {
  // An enabled joint has a proxy at once but may not be built yet, so both are tested.
  return proxy_ && proxy_->Built();
}

}  // namespace rt
