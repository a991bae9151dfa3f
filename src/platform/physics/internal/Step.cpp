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
  if (!b.body || b.rb->isKinematic == b.kinematic) return;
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

void WorldImpl::PollChanges() {
  // World scales change only with a scale write or a change of parent somewhere.
  const bool rescaled = Transform::ScaleClock() != scaleClockPolled_ || Transform::ParentClock() != parentClockPolled_;
  scaleClockPolled_ = Transform::ScaleClock();
  parentClockPolled_ = Transform::ParentClock();
  const size_t colliderCount = colliders_.size();
  for (size_t i = 0; i < colliderCount; ++i) {
    if (i + 3 * kAhead < colliderCount) Prefetch(colliders_[i + 3 * kAhead].get());
    if (i + 2 * kAhead < colliderCount) {
      const ColliderProxy& ahead = *colliders_[i + 2 * kAhead];
      Prefetch(ahead.collider);
      Prefetch(ahead.transform);
    }
    if (i + kAhead < colliderCount) {
      const ColliderProxy& ahead = *colliders_[i + kAhead];
      Prefetch(&ahead.collider->gameObject());
      Prefetch(ahead.transform->Parent());
    }
    ColliderProxy& p = *colliders_[i];
    Collider& c = *p.collider;
    const Transform& t = *p.transform;
    // Placement, parent and scale only change by game code's writes (the write-back moves
    // bodies, never a collider relative to its body nor any scale).
    const bool moved = t.MovedSince(afterWrite_);
    if (moved && t.Parent() != p.parentSeen) attachDirty_ = dirty_ = true;
    p.settings.friction = c.friction;
    p.settings.bounciness = c.bounciness;
    bool rebuild = false;
    if (c.isTrigger != p.settings.trigger) {
      p.settings.trigger = c.isTrigger;
      rebuild = true;
    }
    if (p.shapeBuilt) {
      if (!(c.Shape() == p.settings.spec)) rebuild = true;
      if (moved && rescaled && ReadShapeScale(p) != p.settings.scale) rebuild = true;
    }
    // A collider on a child object that moved relative to its body: carried along by a move of
    // the body or above it, it keeps its place on the body unless a scale changed.
    if (moved && p.body && p.body->rb && &t != p.body->transform &&
        (rescaled || !KeptUnder(t, *p.body->transform, afterWrite_))) {
      const btTransform rel = RelativePose(t, *p.body->transform);
      if (ToRt(rel.getOrigin()) != p.relPosSeen || ToRt(rel.getRotation()) != p.relRotSeen) rebuild = true;
    }
    const int layer = c.gameObject().layer;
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
  const size_t bodyCount = bodies_.size();
  for (size_t i = 0; i < bodyCount; ++i) {
    if (i + 2 * kAhead < bodyCount) Prefetch(bodies_[i + 2 * kAhead].get());
    if (i + kAhead < bodyCount) Prefetch(bodies_[i + kAhead]->rb);
    BodyProxy& b = *bodies_[i];
    Rigidbody& rb = *b.rb;
    b.drag = rb.drag;
    b.angularDrag = rb.angularDrag;
    b.spinLimit = rb.maxAngularVelocity;
    if (!b.body) continue;
    if (rb.centerOfMass != b.comField && b.autoCom && rb.automaticCenterOfMass) rb.automaticCenterOfMass = false;
    if (rb.isKinematic != b.kinematic || rb.mass != b.mass || rb.inertiaTensor != b.inertiaTensor ||
        rb.automaticCenterOfMass != b.autoCom || rb.centerOfMass != b.comField) {
      b.needsRebuild = true;
      TakeBodyOut(b);
      dirty_ = true;
      continue;
    }
    if (rb.useGravity != b.useGravity) {
      b.useGravity = rb.useGravity;
      ApplyGravity(*b.body, rb.useGravity, settings_.gravity);
    }
    if (rb.constraints != b.constraints) {
      b.constraints = rb.constraints;
      ApplyConstraints(*b.body, rb.constraints);
    }
  }
  for (size_t i = 0; i < joints_.size(); ++i) {
    if (i + 2 * kAhead < joints_.size()) Prefetch(joints_[i + 2 * kAhead].get());
    if (i + kAhead < joints_.size()) Prefetch(joints_[i + kAhead]->joint);
    JointProxy& j = *joints_[i];
    const Joint& h = *j.joint;
    if (j.needsBuild) {
      dirty_ = true;
      continue;
    }
    if (h.connectedBody.handle() != j.connected || h.anchor != j.anchor || h.axis != j.axis ||
        h.autoConfigureConnectedAnchor != j.autoAnchor ||
        (!h.autoConfigureConnectedAnchor && h.connectedAnchor != j.connectedAnchor) ||
        h.enableCollision != j.enableCollision || (j.cone && j.cone->swingAxis != j.swingAxis)) {
      RemoveJointConstraint(j);
      j.needsBuild = true;
      dirty_ = true;
      continue;
    }
    if (const HingeJoint* hinge = j.hinge) {
      if (hinge->useMotor != j.useMotor || hinge->useSpring != j.useSpring || hinge->useLimits != j.useLimits ||
          !(hinge->motor == j.motor) || !(hinge->spring == j.spring) || !(hinge->limits == j.limits)) {
        ApplyDrives(j);
      }
    } else if (const ConeTwistJoint* cone = j.cone) {
      if (cone->twistMin != j.twistMin || cone->twistMax != j.twistMax || cone->swing1Limit != j.swing1 ||
          cone->swing2Limit != j.swing2) {
        ApplyConeLimits(j);
      }
    }
  }
}


// A body whose Transform game code moved goes there. Moving a body moves the bodies hung under
// it in the hierarchy with it (a vehicle turned by its root, its wheels and arms jointed under
// it): those that still stand where they stood on it are carried by the same rigid motion of
// Bullet's poses in this one pass, their velocities turned with it about the moved body (whose
// own velocity is kept, as a teleport keeps it), so their joints see the assembly as it was
// and Bullet takes up their new bounds in its step. Any other moved body is placed alone.
void WorldImpl::PlaceDynamicBody(BodyProxy& b, bool carry) {
  b.shifted = false;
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
  // Nothing below moves a Transform, so parents' frames hold for the whole pass.
  frames_.Forget();
  // Carriers are known while the write order holds (parents first, no body come or gone, no
  // change of parent since it was taken).
  const bool carry = !writeOrderStale_ && Transform::ParentClock() == parentClockSeen_;
  const size_t count = carry ? writeOrder_.size() : bodies_.size();
  const auto bodyAt = [&](size_t i) -> BodyProxy& { return carry ? *writeOrder_[i] : *bodies_[i]; };
  for (size_t i = 0; i < count; ++i) {
    if (i + 2 * kAhead < count) Prefetch(&bodyAt(i + 2 * kAhead));
    if (i + kAhead < count) {
      const BodyProxy& ahead = bodyAt(i + kAhead);
      Prefetch(ahead.body.get());
      Prefetch(ahead.transform);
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
        b.preLinear = body.getLinearVelocity();
        b.preAngular = body.getAngularVelocity();
        b.preCom = body.getCenterOfMassPosition();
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
        PlaceDynamicBody(b, carry);
      }
      if (b.drag > 0) body.setLinearVelocity(body.getLinearVelocity() * (1.0f / (1.0f + b.drag * dt)));
      if (b.angularDrag > 0)
        body.setAngularVelocity(body.getAngularVelocity() * (1.0f / (1.0f + b.angularDrag * dt)));
    }
    b.preLinear = body.getLinearVelocity();
    b.preAngular = body.getAngularVelocity();
    b.preCom = body.getCenterOfMassPosition();
  }
  const int bounded = BoundsTag(steps_);
  for (size_t i = 0; i < colliders_.size(); ++i) {
    if (i + 3 * kAhead < colliders_.size()) Prefetch(colliders_[i + 3 * kAhead].get());
    if (i + 2 * kAhead < colliders_.size()) Prefetch(colliders_[i + 2 * kAhead]->transform);
    if (i + kAhead < colliders_.size()) {
      const ColliderProxy& ahead = *colliders_[i + kAhead];
      Prefetch(ahead.transform->Parent());
      Prefetch(ahead.object.get());
    }
    ColliderProxy& p = *colliders_[i];
    if (p.body || !p.objectInWorld) continue;
    const Transform& t = *p.transform;
    if (!t.MovedSince(beforeWrite_)) continue;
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
  for (auto& jp : joints_) {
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
    if (i + 2 * kAhead < count) Prefetch(writeOrder_[i + 2 * kAhead]);
    if (i + kAhead < count) {
      Prefetch(writeOrder_[i + kAhead]->body.get());
      Prefetch(writeOrder_[i + kAhead]->transform);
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
    b->writtenRot = frames_.Rotation(t);
    b->hasWritten = true;
    PlaceBodyTriggers(*b);
  }
  frames_.Forget();
  afterWrite_ = Transform::Clock();
}

}  // namespace rt::phys
