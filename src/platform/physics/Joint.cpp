#include "platform/physics/Joint.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/internal/WorldImpl.h"

namespace rt {

RT_REGISTER(Joint) {
  RT_FIELD(connectedBody);
  RT_FIELD(anchor);
  RT_FIELD(axis);
  RT_FIELD(autoConfigureConnectedAnchor);
  RT_FIELD(connectedAnchor);
  RT_FIELD(enableCollision);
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
  return proxy_ && proxy_->Built();
}

}  // namespace rt
