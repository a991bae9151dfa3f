// The fixed step: read what game code changed, place what follows Transforms, step once,
// write the dynamic bodies back, then report contacts (Events.cpp).

#include "platform/physics/internal/WorldImpl.h"

#include "platform/core/GameObject.h"
#include "platform/physics/internal/Shapes.h"

#include <algorithm>

namespace rt::phys {

namespace {

int DepthOf(const Transform& t) {
  int depth = 0;
  for (const Transform* p = t.Parent(); p; p = p->Parent()) ++depth;
  return depth;
}

// Whether nothing from `from` up to (not including) its ancestor `above` was written since
// tick `since`: then `from` keeps its placement relative to `above`.
bool KeptUnder(const Transform& from, const Transform& above, uint64_t since) {
  for (const Transform* t = &from; t && t != &above; t = t->Parent()) {
    if (t->ChangeStamp() > since) return false;
  }
  return true;
}

// The reading passes visit every collider, body and joint each step through chains of objects
// allocated one by one (the proxy, its component, the component's object), which a world of
// a few hundred bodies no longer holds in cache after Bullet's step. Asking for the links of
// the items a few places ahead, one link further each time, lets those loads overlap instead
// of each waiting for the one before.
constexpr size_t kAhead = 4;

template <class T>
void Prefetch(const T* p) {
  __builtin_prefetch(p);
}

// The first `lines` cache lines from `p` on.
template <int lines, class T>
void PrefetchLines(const T* p) {
  for (int n = 0; n < lines; ++n) __builtin_prefetch(reinterpret_cast<const char*>(p) + 64 * n);
}

// Takes a queue of proxies in the order they entered the world, handing each to poll once.
template <class Proxy, class Poll>
void TakeInWorldOrder(std::vector<Proxy*>& queue, Poll&& poll) {
  std::sort(queue.begin(), queue.end(), [](const Proxy* a, const Proxy* b) { return a->order < b->order; });
  for (Proxy* p : queue) {
    p->queued = false;
    poll(*p);
  }
  queue.clear();
}
}  // namespace

// Placement of `t` in the unscaled frame of its ancestor `body` (m), from local values only,
// so it stays bit-identical for as long as nothing between the two changes (world poses
// would pick up rounding from the body's own motion every step).
btTransform RelativePose(const Transform& t, const Transform& body) {
  Vec3 pos{0, 0, 0};
  Quat rot = Identity();
  for (const Transform* at = &t; at && at != &body; at = at->Parent()) {
    pos = at->LocalPosition() + at->LocalRotation() * (at->LocalScale() * pos);
    rot = at->LocalRotation() * rot;
  }
  return Pose(body.LossyScale() * pos, Normalize(rot));
}

btTransform WorldImpl::ObjectPoseOfBody(const BodyProxy& b) const {
  return b.body->getWorldTransform() * ComShift(b);
}

void WorldImpl::TakeKind(BodyProxy& b) {
  if (!b.body || b.rb->isKinematic() == b.kinematic) return;
  b.needsRebuild = true;
  TakeBodyOut(b);
  dirty_ = true;
  Flush();
}

void WorldImpl::TeleportBody(BodyProxy& b, Vec3 pos, Quat rot) {
  if (!b.body) return;
  PlaceBody(b, pos, rot);
  const Transform& t = b.rb->transform();
  b.writtenPos = t.Position();
  b.writtenRot = t.Rotation();
  b.hasWritten = true;
}

void WorldImpl::PlaceBody(BodyProxy& b, Vec3 pos, Quat rot) {
  const btTransform pose = Pose(pos, Normalize(rot)) * btTransform(btQuaternion::getIdentity(), ToBt(b.com));
  b.body->setWorldTransform(pose);
  b.body->setInterpolationWorldTransform(pose);
  b.body->updateInertiaTensor();
  if (b.inWorld) world_->updateSingleAabb(b.body.get());
  PlaceBodyTriggers(b);
}

btTransform WorldImpl::ShapeWorldTransform(const ColliderProxy& c) const {
  if (c.object && c.objectInWorld) return c.object->getWorldTransform();
  if (c.body && c.body->body && !c.settings.trigger) {
    const btTransform& base = c.body->body->getWorldTransform();
    if (c.body->usesCompound && c.childIndex >= 0) return base * c.body->compound->getChildTransform(c.childIndex);
    return base;
  }
  return OwnObjectPose(c);
}

Bounds WorldImpl::ColliderBounds(const ColliderProxy& c) const {
  if (!c.shape.shape) return Bounds{};
  btVector3 lo, hi;
  c.shape.shape->getAabb(ShapeWorldTransform(c), lo, hi);
  return Bounds{ToRt((lo + hi) * 0.5f), ToRt((hi - lo) * 0.5f)};
}

Vec3 WorldImpl::NearestPointOfBody(const BodyProxy& b, Vec3 p) const {
  const btTransform& base = b.body->getWorldTransform();
  if (b.solids.empty()) return ToRt(base.getOrigin());
  const btVector3 target = ToBt(p);
  btVector3 best = base.getOrigin();
  btScalar bestDistance = -1;
  for (size_t i = 0; i < b.solids.size(); ++i) {
    const btTransform pose = b.usesCompound ? base * b.compound->getChildTransform(static_cast<int>(i)) : base;
    const btVector3 q = NearestPointOnShape(b.solids[i]->shape, pose, target);
    const btScalar d = (q - target).length2();
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = q;
    }
  }
  return ToRt(best);
}

PhysicsStats WorldImpl::Stats() const {
  PhysicsStats s;
  s.colliders = static_cast<int>(colliders_.size());
  s.bodies = static_cast<int>(bodies_.size());
  s.joints = static_cast<int>(joints_.size());
  s.touchingPairs = static_cast<int>(known_.size());
  s.bodyRebuilds = bodyRebuilds_;
  s.shapeBuilds = shapeBuilds_;
  return s;
}

void WorldImpl::Step(float dt) {
  Flush();
  PollChanges();
  Flush();
  SyncBeforeStep(dt);
  {
    FrameTimer timer(engine_, &FrameStats::bulletStepMs);
    world_->stepSimulation(dt, 0);
  }
  ++steps_;
  SyncAfterStep();
  CollectAndDeliverEvents();
}

// Which colliders the step looks at for which reason. Only a change of attachment or of the
// set of colliders changes these parts, so they are taken again only then.
void WorldImpl::SortColliderRoles() {
  rolesStale_ = false;
  // Room for every collider in each list, taken while colliders come and go, not in a step
  // that happens to change many at once.
  for (auto* list : {&changedColliders_, &pollColliders_, &childColliders_}) list->reserve(colliders_.size());
  loose_.reserve(colliders_.size());
  layers_.reserve(colliders_.size());
  loose_.clear();
  childColliders_.clear();
  polledShapes_.clear();
  layers_.clear();
  for (auto& pp : colliders_) {
    ColliderProxy& p = *pp;
    if (!p.body) loose_.push_back({p.transform, &p});
    if (p.body && p.transform != p.body->transform) childColliders_.push_back(&p);
    if (p.character || p.terrain) polledShapes_.push_back(&p);
    // From what the world last applied, so that a write before this pass is still seen.
    layers_.push_back({&p.collider->gameObject().layer, p.settings.layer, &p});
  }
}

// What game code changed since the last step. Setters hand over the components whose
// settings changed; the Transforms and layers, written without the world knowing, are looked
// at as cheaply as they allow: every collider's layer, the placement of colliders on child
// objects of bodies only while anything moved since the write-back, and every collider's
// placement only after a scale or parent changed. Changes are taken up in
// the order the components entered the world, colliders first, then bodies, then joints, so
// that Bullet sees its objects taken out and put back in the same order every run.
void WorldImpl::PollChanges() {
  if (rolesStale_) SortColliderRoles();
  // World scales change only with a scale write or a change of parent somewhere.
  const bool reparented = Transform::ParentClock() != parentClockPolled_;
  const bool rescaled = Transform::ScaleClock() != scaleClockPolled_ || reparented;
  scaleClockPolled_ = Transform::ScaleClock();
  parentClockPolled_ = Transform::ParentClock();
  // The placement, parent and scale of colliders only change by game code's writes (the
  // write-back moves bodies, never a collider relative to its body nor any scale).
  const bool anyMoved = Transform::Clock() != afterWrite_;
  std::vector<ColliderProxy*>& visit = pollColliders_;
  visit.clear();
  const auto add = [&](ColliderProxy& p) {
    if (p.queued) return;
    p.queued = true;
    visit.push_back(&p);
  };
  // What setters handed over, characters' and terrains' shapes and changed layers: their
  // settings are compared; the others only moved.
  for (ColliderProxy* p : changedColliders_) {
    p->fieldsDue = true;
    visit.push_back(p);
  }
  changedColliders_.clear();
  const size_t count = layers_.size();
  for (size_t i = 0; i < count; ++i) {
    if (i + 2 * kAhead < count) Prefetch(layers_[i + 2 * kAhead].layer);
    LayerWatch& w = layers_[i];
    if (*w.layer == w.seen) continue;
    w.seen = *w.layer;
    w.proxy->fieldsDue = true;
    add(*w.proxy);
  }
  for (ColliderProxy* p : polledShapes_) {
    p->fieldsDue = true;
    add(*p);
  }
  if (rescaled) {
    // A scale or a parent changed somewhere: any collider that moved may have its share. The
    // colliders come in their order already.
    for (auto& pp : colliders_) {
      ColliderProxy& p = *pp;
      if (!p.queued && !p.transform->MovedSince(afterWrite_)) continue;
      p.queued = false;
      PollCollider(p, true);
    }
  } else {
    if (anyMoved) {
      for (ColliderProxy* p : childColliders_) {
        if (p->transform->MovedSince(afterWrite_)) add(*p);
      }
    }
    TakeInWorldOrder(visit, [this](ColliderProxy& p) { PollCollider(p, false); });
  }
  visit.clear();

  TakeInWorldOrder(changedBodies_, [this](BodyProxy& b) { PollBody(b); });

  // A joint waiting for its bodies is tried again at every step's second Flush.
  if (jointsWaiting_) dirty_ = true;
  TakeInWorldOrder(changedJoints_, [this](JointProxy& j) { PollJoint(j); });
}

// Settings are compared only where they may have changed (fieldsDue); a collider that only
// moved has its parent, scale and place on its body looked at.
void WorldImpl::PollCollider(ColliderProxy& p, bool rescaled) {
  Collider& c = *p.collider;
  const Transform& t = *p.transform;
  const bool fields = p.fieldsDue;
  p.fieldsDue = false;
  const bool moved = t.MovedSince(afterWrite_);
  if (moved && t.Parent() != p.parentSeen) attachDirty_ = dirty_ = true;
  bool rebuild = false;
  if (fields && c.isTrigger() != p.settings.trigger) {
    p.settings.trigger = c.isTrigger();
    rebuild = true;
  }
  if (p.shapeBuilt) {
    if (fields && !(c.Shape() == p.settings.spec)) rebuild = true;
    if (moved && rescaled && ReadShapeScale(p) != p.settings.scale) rebuild = true;
  }
  // A collider on a child object that moved relative to its body: carried along by a move of
  // the body or above it, it keeps its place on the body unless a scale changed.
  if (moved && p.body && p.body->rb && &t != p.body->transform &&
      (rescaled || !KeptUnder(t, *p.body->transform, afterWrite_))) {
    const btTransform rel = RelativePose(t, *p.body->transform);
    if (ToRt(rel.getOrigin()) != p.relPosSeen || ToRt(rel.getRotation()) != p.relRotSeen) rebuild = true;
  }
  // A layer the watch did not see change is the one applied.
  const int layer = fields ? c.gameObject().layer : p.settings.layer;
  const bool layerChanged = layer != p.settings.layer;
  p.settings.layer = layer;
  if (rebuild) {
    if (p.body) {
      p.body->needsRebuild = true;
      TakeBodyOut(*p.body);
      RemoveOwnObject(p);
    } else if (p.objectInWorld || p.shapeBuilt) {
      RemoveOwnObject(p);
      p.needsObject = true;
    }
    dirty_ = true;
  } else if (layerChanged) {
    Refilter(p);
  }
}

void WorldImpl::PollBody(BodyProxy& b) {
  const Rigidbody& rb = *b.rb;
  if (!b.body) return;
  if (rb.isKinematic() != b.kinematic || rb.mass() != b.mass || rb.inertiaTensor() != b.inertiaTensor ||
      rb.automaticCenterOfMass() != b.autoCom || rb.centerOfMass() != b.comField) {
    b.needsRebuild = true;
    TakeBodyOut(b);
    dirty_ = true;
    return;
  }
  if (rb.useGravity() != b.useGravity) {
    b.useGravity = rb.useGravity();
    ApplyGravity(*b.body, b.useGravity, settings_.gravity);
  }
  if (rb.constraints() != b.constraints) {
    b.constraints = rb.constraints();
    ApplyConstraints(*b.body, b.constraints);
  }
}

void WorldImpl::PollJoint(JointProxy& j) {
  const Joint& h = *j.joint;
  if (j.needsBuild) {
    dirty_ = true;
    return;
  }
  if (h.connectedBody().handle() != j.connected || h.anchor() != j.anchor || h.axis() != j.axis ||
      h.autoConfigureConnectedAnchor() != j.autoAnchor ||
      (!h.autoConfigureConnectedAnchor() && h.connectedAnchor() != j.connectedAnchor) ||
      h.enableCollision() != j.enableCollision || (j.cone && j.cone->swingAxis() != j.swingAxis)) {
    RemoveJointConstraint(j);
    j.needsBuild = true;
    dirty_ = true;
    return;
  }
  if (const ConeTwistJoint* cone = j.cone) {
    if (cone->twistMin() != j.twistMin || cone->twistMax() != j.twistMax || cone->swing1Limit() != j.swing1 ||
        cone->swing2Limit() != j.swing2) {
      ApplyConeLimits(j);
    }
  }
}

// A body whose Transform game code moved goes there. Moving a body moves the bodies hung under
// it in the hierarchy with it (a vehicle turned by its root, its wheels and arms jointed under
// it): those that still stand where they stood on it are carried by the same rigid motion of
// Bullet's poses in this one pass, their velocities turned with it about the moved body (whose
// own velocity is kept, as a teleport keeps it), so their joints see the assembly as it was
// and Bullet takes up their new bounds in its step. Any other moved body is placed alone.
void WorldImpl::PlaceDynamicBody(BodyProxy& b, bool carry, bool anyMoved) {
  b.shifted = false;
  if (b.hasWritten && !anyMoved) return;
  const Transform& t = *b.transform;
  if (b.hasWritten && !t.MovedSince(afterWrite_)) return;
  const Vec3 p = frames_.Position(t);
  const Quat q = frames_.Rotation(t);
  if (b.hasWritten && p == b.writtenPos && q == b.writtenRot) return;
  if (carry && b.carrier && b.carrier->shifted && b.hasWritten && KeptUnder(t, *b.carrier->transform, afterWrite_)) {
    CarryWith(b, *b.carrier);
    b.writtenPos = p;
    b.writtenRot = q;
    return;
  }
  btRigidBody& body = *b.body;
  const btTransform before = body.getWorldTransform();
  b.moverCom = body.getCenterOfMassPosition();
  b.moverLinear = body.getLinearVelocity();
  b.moverAngular = body.getAngularVelocity();
  PlaceBody(b, p, q);
  b.shift = body.getWorldTransform() * before.inverse();
  b.shifted = true;
}

void WorldImpl::CarryWith(BodyProxy& b, const BodyProxy& carrier) {
  btRigidBody& body = *b.body;
  const btTransform& shift = carrier.shift;
  const btMatrix3x3& turn = shift.getBasis();
  // Velocities relative to the mover's motion, turned with the assembly.
  const btVector3 arm = body.getCenterOfMassPosition() - carrier.moverCom;
  const btVector3 ownLinear = body.getLinearVelocity() - carrier.moverLinear - carrier.moverAngular.cross(arm);
  const btVector3 ownAngular = body.getAngularVelocity() - carrier.moverAngular;
  const btTransform pose = shift * body.getWorldTransform();
  body.setWorldTransform(pose);
  body.setInterpolationWorldTransform(pose);
  body.updateInertiaTensor();
  body.setLinearVelocity(carrier.moverLinear + carrier.moverAngular.cross(turn * arm) + turn * ownLinear);
  body.setAngularVelocity(carrier.moverAngular + turn * ownAngular);
  b.shift = shift;
  b.moverCom = carrier.moverCom;
  b.moverLinear = carrier.moverLinear;
  b.moverAngular = carrier.moverAngular;
  b.shifted = true;
  b.hasWritten = true;
  PlaceBodyTriggers(b);
}

void WorldImpl::SyncBeforeStep(float dt) {
  if (rolesStale_) SortColliderRoles();
  // Nothing below moves a Transform, so parents' frames hold for the whole pass.
  frames_.Forget();
  // Carriers are known while the write order holds (parents first, no body come or gone, no
  // change of parent since it was taken).
  const bool carry = !writeOrderStale_ && Transform::ParentClock() == parentClockSeen_;
  const size_t count = carry ? writeOrder_.size() : bodies_.size();
  // While game code moved nothing since the write-back, no dynamic body's Transform needs a look.
  const bool anyMoved = Transform::Clock() != afterWrite_;
  const auto bodyAt = [&](size_t i) -> BodyProxy& { return carry ? *writeOrder_[i] : *bodies_[i]; };
  for (size_t i = 0; i < count; ++i) {
    if (i + 2 * kAhead < count) Prefetch(&bodyAt(i + 2 * kAhead));
    if (i + kAhead < count) {
      const BodyProxy& ahead = bodyAt(i + kAhead);
      Prefetch(ahead.body.get());
      if (anyMoved || ahead.kinematic) Prefetch(ahead.transform);
    }
    BodyProxy& b = bodyAt(i);
    if (!b.body || !b.inWorld) continue;
    btRigidBody& body = *b.body;
    Transform& t = *b.transform;
    b.movedThisStep = false;
    if (b.kinematic) {
      // Kinematic bodies go where they are told; Bullet derives the velocity they push with.
      // One that nothing moved stays where it was put.
      if (b.placed && !b.movePos && !b.moveRot && !t.MovedSince(beforeWrite_)) {
        b.preLinear = ToRt(body.getLinearVelocity());
        b.preAngular = ToRt(body.getAngularVelocity());
        b.preCom = ToRt(body.getCenterOfMassPosition());
        continue;
      }
      b.placed = true;
      const Vec3 p = b.movePos ? b.moveTarget : frames_.Position(t);
      const Quat q = b.moveRot ? b.moveRotTarget : frames_.Rotation(t);
      b.movedThisStep = b.movePos || b.moveRot;
      b.movePos = b.moveRot = false;
      body.setWorldTransform(Pose(p, Normalize(q)) * btTransform(btQuaternion::getIdentity(), ToBt(b.com)));
      PlaceBodyTriggers(b);
    } else {
      if (b.movePos || b.moveRot) {
        b.shifted = false;
        const btTransform now = ObjectPoseOfBody(b);
        PlaceBody(b, b.movePos ? b.moveTarget : ToRt(now.getOrigin()),
                  b.moveRot ? b.moveRotTarget : ToRt(now.getRotation()));
        b.movePos = b.moveRot = false;
      } else {
        PlaceDynamicBody(b, carry, anyMoved);
      }
      if (b.drag > 0) body.setLinearVelocity(body.getLinearVelocity() * (1.0f / (1.0f + b.drag * dt)));
      if (b.angularDrag > 0)
        body.setAngularVelocity(body.getAngularVelocity() * (1.0f / (1.0f + b.angularDrag * dt)));
    }
    b.preLinear = ToRt(body.getLinearVelocity());
    b.preAngular = ToRt(body.getAngularVelocity());
    b.preCom = ToRt(body.getCenterOfMassPosition());
  }
  // Colliders without a body follow their Transforms; those nobody moved cost one look.
  const int bounded = BoundsTag(steps_);
  const size_t looseCount = loose_.size();
  for (size_t i = 0; i < looseCount; ++i) {
    if (i + 3 * kAhead < looseCount) Prefetch(loose_[i + 3 * kAhead].transform);
    if (i + 2 * kAhead < looseCount && loose_[i + 2 * kAhead].transform->MovedSince(beforeWrite_)) {
      Prefetch(loose_[i + 2 * kAhead].proxy);
      Prefetch(loose_[i + 2 * kAhead].transform->Parent());
    }
    // A collider that moved has its object placed: its pose spans the object's first lines.
    if (i + kAhead < looseCount && loose_[i + kAhead].transform->MovedSince(beforeWrite_)) {
      if (const btCollisionObject* o = loose_[i + kAhead].proxy->object.get()) {
        Prefetch(o);
        Prefetch(reinterpret_cast<const char*>(o) + 64);
      }
    }
    const Transform& t = *loose_[i].transform;
    if (!t.MovedSince(beforeWrite_)) continue;
    ColliderProxy& p = *loose_[i].proxy;
    if (!p.objectInWorld) continue;
    const Vec3 pos = frames_.Position(t);
    const Quat rot = frames_.Rotation(t);
    if (pos == p.posSeen && rot == p.rotSeen) continue;
    p.posSeen = pos;
    p.rotSeen = rot;
    if (!p.moves && !p.character) StartMoving(p);
    const btTransform pose = OwnObjectPose(p, pos, rot);
    p.object->setWorldTransform(pose);
    if (!p.character) p.object->setInterpolationWorldTransform(pose);
    world_->updateSingleAabb(p.object.get());
    p.object->setUserIndex2(bounded);
  }
  frames_.Forget();
  if (freeSpinStale_) {
    freeSpinStale_ = false;
    freeSpinJoints_.clear();
    for (auto& jp : joints_) {
      jp->freeSpinListed = jp->constraint && jp->useMotor && jp->motor.freeSpin;
      if (jp->freeSpinListed) freeSpinJoints_.push_back(jp.get());
    }
  }
  for (JointProxy* jp : freeSpinJoints_) {
    JointProxy& j = *jp;
    if (!j.constraint || !j.useMotor || !j.motor.freeSpin) continue;
    // A free-spinning motor lets go while the hinge turns faster than asked.
    const float speed = JointVelocity(j);
    const float target = j.motor.targetVelocity;
    const bool engage = target >= 0 ? speed < target : speed > target;
    if (engage != j.motorEngaged) {
      j.constraint->enableMotor(3, engage);
      j.motorEngaged = engage;
    }
  }
}

void WorldImpl::SyncAfterStep() {
  beforeWrite_ = Transform::Clock();
  // Depths change only when something changes parent.
  bool reparented = writeOrderStale_ || Transform::ParentClock() != parentClockSeen_;
  parentClockSeen_ = Transform::ParentClock();
  if (reparented) {
    for (auto& b : bodies_) {
      if (b->body && b->inWorld) b->depth = DepthOf(*b->transform);
    }
  }
  // Parents first, so a child body's local pose is computed against its parent's new pose.
  // The order is kept from step to step and sorted again only when bodies come or go or
  // move in the hierarchy.
  const auto before = [](const BodyProxy* x, const BodyProxy* y) {
    return x->depth != y->depth ? x->depth < y->depth : x->id < y->id;
  };
  if (writeOrderStale_ || (reparented && !std::is_sorted(writeOrder_.begin(), writeOrder_.end(), before))) {
    writeOrder_.clear();
    for (auto& bp : bodies_) {
      if (bp->body && bp->inWorld) writeOrder_.push_back(bp.get());
    }
    std::sort(writeOrder_.begin(), writeOrder_.end(), before);
    writeOrderStale_ = false;
    reparented = true;
  }
  if (reparented) {
    // Each body's carrier: the nearest dynamic body in the world above its object.
    for (BodyProxy* b : writeOrder_) {
      b->carrier = nullptr;
      for (const Transform* t = b->transform->Parent(); t; t = t->Parent()) {
        const Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>();
        if (!rb || !rb->proxy_) continue;
        BodyProxy* above = rb->proxy_;
        if (above->body && above->inWorld && !above->kinematic) b->carrier = above;
        break;
      }
    }
  }
  // Siblings follow each other in that order, so each parent's frame is computed once.
  frames_.Forget();
  const size_t count = writeOrder_.size();
  for (size_t i = 0; i < count; ++i) {
    // Each body's write reads both lines of its proxy, Bullet's pose (two lines) and spin
    // and the first two lines of its Transform: all of them are asked for ahead.
    if (i + 2 * kAhead < count) PrefetchLines<2>(writeOrder_[i + 2 * kAhead]);
    if (i + kAhead < count) {
      const BodyProxy& ahead = *writeOrder_[i + kAhead];
      PrefetchLines<2>(ahead.body.get());
      Prefetch(&ahead.body->getAngularVelocity());
      PrefetchLines<2>(ahead.transform);
    }
    BodyProxy* b = writeOrder_[i];
    if (!b->kinematic) {
      const float limit = b->spinLimit;
      const btVector3 w = b->body->getAngularVelocity();
      if (limit >= 0 && w.length2() > limit * limit) b->body->setAngularVelocity(w * (limit / w.length()));
    }
    // A kinematic body that only followed its Transform stands where the pass before the step
    // put it and its triggers; the step does not move it.
    if (b->kinematic && !b->movedThisStep) continue;
    Transform& t = *b->transform;
    const btTransform pose = ObjectPoseOfBody(*b);
    frames_.SetPositionAndRotation(t, ToRt(pose.getOrigin()), ToRt(pose.getRotation()));
    b->writtenPos = frames_.Position(t);
    b->writtenRot = t.RotationUnkept();
    b->hasWritten = true;
    PlaceBodyTriggers(*b);
  }
  frames_.Forget();
  afterWrite_ = Transform::Clock();
}

}  // namespace rt::phys
