// Trigger and collision callbacks: after each step the world reads which collider pairs
// touch from Bullet's contact manifolds, compares them with the pairs that touched after the
// previous step, and calls the behaviours of both sides for pairs that began or ended.

#include "platform/physics/internal/WorldImpl.h"

#include "platform/core/GameObject.h"

#include <algorithm>

namespace rt::phys {

namespace {

// Solid colliders count as touching within this gap (m), so resting contacts, which hover
// around zero, do not flicker between enter and exit. Triggers need a real overlap.
constexpr btScalar kTouchDistance = 0.01f;

btVector3 PointVelocity(const BodyProxy* b, const btVector3& point) {
  if (!b || !b->body) return btVector3(0, 0, 0);
  return ToBt(b->preLinear) + ToBt(b->preAngular).cross(point - ToBt(b->preCom));
}

}  // namespace

void WorldImpl::ForgetPairsOf(uint64_t colliderId) {
  std::erase_if(known_, [colliderId](const Known& k) { return k.key.lo == colliderId || k.key.hi == colliderId; });
}

// Pair order, then manifold order. Pairs go on touching in the same manifolds from step to
// step, so when this step's pairs come in the same order as the last sorted step's, that
// step's order puts them in order again without a sort of its own.
void WorldImpl::SortTouches() {
  bool same = touches_.size() == sortedFrom_.size();
  for (size_t n = 0; same && n < touches_.size(); ++n) same = touches_[n].key == sortedFrom_[n];
  if (!same) {
    sortedFrom_.clear();
    sortOrder_.clear();
    for (size_t n = 0; n < touches_.size(); ++n) {
      sortedFrom_.push_back(touches_[n].key);
      sortOrder_.push_back(static_cast<uint32_t>(n));
    }
    // Manifold order rises along the list, so between equal pairs the earlier one comes first.
    std::sort(sortOrder_.begin(), sortOrder_.end(), [this](uint32_t a, uint32_t b) {
      return touches_[a].key != touches_[b].key ? touches_[a].key < touches_[b].key : a < b;
    });
  }
  sortedTouches_.clear();
  for (uint32_t n : sortOrder_) sortedTouches_.push_back(touches_[n]);
  touches_.swap(sortedTouches_);
}

void WorldImpl::CollectAndDeliverEvents() {
  touches_.clear();
  const int manifolds = dispatcher_->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const int count = m->getNumContacts();
    if (count == 0) continue;
    // Every manifold belongs to one pair of colliders (compound children get their own).
    const btManifoldPoint& first = m->getContactPoint(0);
    ColliderProxy* c0 = ColliderOf(m->getBody0(), first.m_index0);
    ColliderProxy* c1 = ColliderOf(m->getBody1(), first.m_index1);
    if (!c0 || !c1 || c0 == c1) continue;
    const bool trigger = c0->settings.trigger || c1->settings.trigger;
    const btScalar limit = trigger ? 0 : kTouchDistance;
    bool touching = false;
    for (int k = 0; k < count && !touching; ++k) touching = m->getContactPoint(k).getDistance() <= limit;
    if (!touching) continue;
    Touch t;
    t.loIsBody0 = c0->id < c1->id;
    t.lo = t.loIsBody0 ? c0 : c1;
    t.hi = t.loIsBody0 ? c1 : c0;
    t.key = PairKey{t.lo->id, t.hi->id, trigger};
    t.manifold = m;
    t.order = i;
    touches_.push_back(t);
  }
  SortTouches();

  // Compare with the pairs known from the last step (both lists are sorted by key).
  events_.clear();
  contacts_.clear();
  nextKnown_.clear();
  size_t i = 0, k = 0;
  while (i < touches_.size() || k < known_.size()) {
    const bool takeNew = k == known_.size() || (i < touches_.size() && touches_[i].key < known_[k].key);
    const bool takeOld = !takeNew && (i == touches_.size() || known_[k].key < touches_[i].key);
    if (takeOld) {
      Event e{known_[k].key.trigger ? EventKind::TriggerExit : EventKind::CollisionExit, known_[k]};
      events_.push_back(e);
      ++k;
      continue;
    }
    size_t end = i;
    while (end < touches_.size() && touches_[end].key == touches_[i].key) ++end;
    if (!takeNew) {
      nextKnown_.push_back(known_[k]);
      ++k;
      i = end;
      continue;
    }
    const Touch& t = touches_[i];
    Known pair;
    pair.key = t.key;
    pair.lo = t.lo->collider->handle();
    pair.hi = t.hi->collider->handle();
    if (t.lo->body) pair.loBody = t.lo->body->rb->handle();
    if (t.hi->body) pair.hiBody = t.hi->body->rb->handle();
    nextKnown_.push_back(pair);
    Event e{t.key.trigger ? EventKind::TriggerEnter : EventKind::CollisionEnter, pair};
    if (!t.key.trigger) {
      // Contacts as the lower-id collider sees them: normals point from the other side to it.
      e.contactStart = contacts_.size();
      btVector3 impulse(0, 0, 0);
      btVector3 firstPoint(0, 0, 0);
      for (size_t n = i; n < end; ++n) {
        const Touch& part = touches_[n];
        for (int c = 0; c < part.manifold->getNumContacts(); ++c) {
          const btManifoldPoint& cp = part.manifold->getContactPoint(c);
          const btVector3 normal = part.loIsBody0 ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
          const btVector3 point = (cp.getPositionWorldOnA() + cp.getPositionWorldOnB()) * 0.5f;
          if (contacts_.size() == e.contactStart) firstPoint = point;
          impulse += normal * cp.getAppliedImpulse();
          contacts_.push_back(ContactPoint{ToRt(point), ToRt(normal), cp.getDistance(), cp.getAppliedImpulse(),
                                           t.lo->collider, t.hi->collider});
        }
      }
      e.contactCount = contacts_.size() - e.contactStart;
      e.impulse = ToRt(impulse);
      e.relativeVelocity = ToRt(PointVelocity(t.hi->body, firstPoint) - PointVelocity(t.lo->body, firstPoint));
    }
    events_.push_back(e);
    i = end;
  }
  known_.swap(nextKnown_);

  // Ends before beginnings, each in pair order. Callbacks may add, remove or change
  // colliders; the event list holds handles only, so it stays valid.
  for (const Event& e : events_) {
    if (e.kind == EventKind::TriggerExit || e.kind == EventKind::CollisionExit) Deliver(e);
  }
  for (const Event& e : events_) {
    if (e.kind == EventKind::TriggerEnter || e.kind == EventKind::CollisionEnter) Deliver(e);
  }
}

void WorldImpl::DeliverToObject(GameObject* object, EventKind kind, Collider& other, const Collision* collision) {
  if (!object || !object->ActiveInHierarchy()) return;
  // A callback may add components: walk by index over the ones present now.
  const size_t count = object->Components().size();
  for (size_t n = 0; n < count && n < object->Components().size(); ++n) {
    auto* b = dynamic_cast<Behaviour*>(object->Components()[n].get());
    if (!b) continue;
    switch (kind) {
      case EventKind::TriggerEnter:
        b->OnTriggerEnter(other);
        break;
      case EventKind::TriggerExit:
        b->OnTriggerExit(other);
        break;
      case EventKind::CollisionEnter:
        b->OnCollisionEnter(*collision);
        break;
      case EventKind::CollisionExit:
        b->OnCollisionExit(*collision);
        break;
    }
    if (!object->ActiveInHierarchy()) return;
  }
}

void WorldImpl::Deliver(const Event& e) {
  auto* lo = static_cast<Collider*>(HandleTable::Resolve(e.pair.lo));
  auto* hi = static_cast<Collider*>(HandleTable::Resolve(e.pair.hi));
  if (!lo || !hi) return;
  auto* loBody = static_cast<Rigidbody*>(HandleTable::Resolve(e.pair.loBody));
  auto* hiBody = static_cast<Rigidbody*>(HandleTable::Resolve(e.pair.hiBody));
  // Each side: the collider's object, and its body's object when that is another one.
  auto sideObjects = [](Collider& c, Rigidbody* body) {
    GameObject* own = &c.gameObject();
    GameObject* carrier = body && &body->gameObject() != own ? &body->gameObject() : nullptr;
    return std::pair{own, carrier};
  };
  const bool trigger = e.kind == EventKind::TriggerEnter || e.kind == EventKind::TriggerExit;
  if (trigger) {
    auto [loOwn, loCarrier] = sideObjects(*lo, loBody);
    DeliverToObject(loOwn, e.kind, *hi, nullptr);
    DeliverToObject(loCarrier, e.kind, *hi, nullptr);
    if (!HandleTable::Resolve(e.pair.hi) || !HandleTable::Resolve(e.pair.lo)) return;
    auto [hiOwn, hiCarrier] = sideObjects(*hi, hiBody);
    DeliverToObject(hiOwn, e.kind, *lo, nullptr);
    DeliverToObject(hiCarrier, e.kind, *lo, nullptr);
    return;
  }

  const bool enter = e.kind == EventKind::CollisionEnter;
  Vec3 relative = e.relativeVelocity;
  if (!enter) relative = (hiBody ? hiBody->Velocity() : vec::kZero) - (loBody ? loBody->Velocity() : vec::kZero);
  Collision forLo;
  forLo.collider = hi;
  forLo.rigidbody = hiBody;
  forLo.gameObject = hiBody ? &hiBody->gameObject() : &hi->gameObject();
  forLo.transform = &forLo.gameObject->transform();
  forLo.thisCollider = lo;
  forLo.relativeVelocity = relative;
  forLo.impulse = e.impulse;
  if (enter) forLo.contacts = std::span<const ContactPoint>(contacts_.data() + e.contactStart, e.contactCount);
  auto [loOwn, loCarrier] = sideObjects(*lo, loBody);
  DeliverToObject(loOwn, e.kind, *hi, &forLo);
  DeliverToObject(loCarrier, e.kind, *hi, &forLo);

  if (!HandleTable::Resolve(e.pair.hi) || !HandleTable::Resolve(e.pair.lo)) return;
  flipped_.clear();
  if (enter) {
    for (size_t n = 0; n < e.contactCount; ++n) {
      ContactPoint c = contacts_[e.contactStart + n];
      c.normal = -c.normal;
      std::swap(c.thisCollider, c.otherCollider);
      flipped_.push_back(c);
    }
  }
  Collision forHi;
  forHi.collider = lo;
  forHi.rigidbody = loBody;
  forHi.gameObject = loBody ? &loBody->gameObject() : &lo->gameObject();
  forHi.transform = &forHi.gameObject->transform();
  forHi.thisCollider = hi;
  forHi.relativeVelocity = -relative;
  forHi.impulse = -e.impulse;
  forHi.contacts = flipped_;
  auto [hiOwn, hiCarrier] = sideObjects(*hi, hiBody);
  DeliverToObject(hiOwn, e.kind, *lo, &forHi);
  DeliverToObject(hiCarrier, e.kind, *lo, &forHi);
}

}  // namespace rt::phys
