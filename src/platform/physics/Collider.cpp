/*
 * Ties a collider's lifetime and settings to its proxy in the physics world. Enabling adds the
 * collider and disabling removes it; in between, setters either queue the proxy through
 * NoteChanged or write to its settings directly. Without a proxy, setters only store the value and
 * queries return empty results.
 */
#include "platform/physics/Collider.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/internal/WorldImpl.h"

namespace rt {

RT_REGISTER(Collider) {
  t.Field<&Collider::isTrigger_>("isTrigger");
  t.Field<&Collider::friction_>("friction");
  t.Field<&Collider::bounciness_>("bounciness");
}

void Collider::SetIsTrigger(bool on) {
  if (on == isTrigger_) return;
  isTrigger_ = on;
  // Queued rather than applied here; the next Flush takes it up, unlike friction and bounciness,
  // which go straight into the proxy.
  if (proxy_) proxy_->world->NoteChanged(*proxy_);
}

// Materials are read by contacts as Bullet makes them, straight from the world's copy.
void Collider::SetFriction(float value) {
  friction_ = value;
  if (proxy_) proxy_->settings.friction = value;
}

void Collider::SetBounciness(float value) {
  bounciness_ = value;
  if (proxy_) proxy_->settings.bounciness = value;
}

void Collider::ShapeChanged() {
  if (proxy_) proxy_->world->NoteChanged(*proxy_);
}

Collider::~Collider() {
  // OnDisable always comes first; this only guards against a world left pointing here.
  if (proxy_) proxy_->world->RemoveCollider(*this);
}

void Collider::Awake() {
  Engine::Current().Get<PhysicsWorld>();
}

void Collider::OnEnable() {
  Engine::Current().Get<PhysicsWorld>().Impl().AddCollider(*this);
}

void Collider::OnDisable() {
  // Find may return null, in which case there is no world to leave.
  if (auto* world = Engine::Current().Find<PhysicsWorld>()) world->Impl().RemoveCollider(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
  if (!proxy_) return nullptr;
  proxy_->world->Flush();
  // Pending changes can alter which body owns the collider, so they are flushed first; proxy_ is
  // tested again because flushing may clear it.
  return proxy_ && proxy_->body ? proxy_->body->rb : nullptr;
}

Bounds Collider::bounds() const {
  if (!proxy_) return {};
  proxy_->world->Flush();
  return proxy_ ? proxy_->world->ColliderBounds(*proxy_) : Bounds{};
}

bool Collider::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance) const {
  if (!proxy_) return false;
  return proxy_->world->RaycastCollider(*proxy_, origin, direction, hit, maxDistance);
}

}  // namespace rt
