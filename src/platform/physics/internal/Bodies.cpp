// Rigid bodies as Bullet bodies. A body is rebuilt whole whenever its colliders, mass,
// kind or centre of mass change: its colliders' shapes are brought up to date and placed in
// its frame, the centre of mass is found, the shapes are assembled into one, its settings are
// read, and the Bullet body is built (or refitted) and put back where its object stands.

#include "platform/physics/internal/WorldImpl.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

#include <algorithm>

namespace rt::phys {

namespace {

bool IsIdentity(const btTransform& t) {
  const btQuaternion q = t.getRotation();
  return t.getOrigin() == btVector3(0, 0, 0) && q.x() == 0 && q.y() == 0 && q.z() == 0;
}

// The volume by which a collider takes its share of its body's mass (m³); never zero, so a
// flat mesh or a terrain-thin box still gets some.
float MassShare(const ColliderProxy& c) {
  return std::max(c.shape.volume, 1e-6f);
}

// The volume-weighted centroid of a body's solid colliders (m, the body's object frame).
Vec3 SolidsCentroid(const std::vector<ColliderProxy*>& solids) {
  if (solids.empty()) return vec::kZero;
  if (solids.size() == 1) return ToRt(solids[0]->local.getOrigin());
  btVector3 sum(0, 0, 0);
  float volume = 0;
  for (const ColliderProxy* s : solids) {
    const float v = MassShare(*s);
    sum += s->local.getOrigin() * v;
    volume += v;
  }
  return ToRt(sum / volume);
}

// A body's principal moments in its centre-of-mass frame from its colliders (mass spread by
// volume), ignoring products of inertia, which Bullet's diagonal inertia cannot hold.
btVector3 CompoundInertia(const std::vector<ColliderProxy*>& solids, const btTransform& shift, float mass) {
  float volume = 0;
  for (const ColliderProxy* s : solids) volume += MassShare(*s);
  btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
  for (const ColliderProxy* s : solids) {
    const float part = mass * MassShare(*s) / volume;
    btVector3 principal;
    s->shape.shape->calculateLocalInertia(part, principal);
    const btTransform placed = shift * s->local;
    const btMatrix3x3& r = placed.getBasis();
    const btMatrix3x3 diag(principal.x(), 0, 0, 0, principal.y(), 0, 0, 0, principal.z());
    const btMatrix3x3 rotated = r * diag * r.transpose();
    const btVector3 d = placed.getOrigin();
    const float d2 = d.length2();
    for (int i = 0; i < 3; ++i) {
      for (int k = 0; k < 3; ++k) {
        tensor[i][k] += rotated[i][k] + part * ((i == k ? d2 : 0.0f) - d[i] * d[k]);
      }
    }
  }
  return btVector3(tensor[0][0], tensor[1][1], tensor[2][2]);
}

// Where a collider's shape sits in its body's object frame (m, unscaled). The relative pose
// is remembered so that the step notices a child object moving relative to its body.
void PlaceOnBody(ColliderProxy& p, const Transform& body) {
  const Transform& t = p.collider->transform();
  const btTransform rel = &t == &body ? btTransform::getIdentity() : RelativePose(t, body);
  p.relPosSeen = ToRt(rel.getOrigin());
  p.relRotSeen = ToRt(rel.getRotation());
  p.local = rel * p.shape.offset;
}

}  // namespace

std::unique_ptr<btRigidBody> CreateRigidBody(btCollisionShape& shape, const BodySettings& s) {
  btRigidBody::btRigidBodyConstructionInfo info(s.mass, nullptr, &shape, s.inertia);
  info.m_startWorldTransform = s.pose;
  info.m_linearDamping = s.linearDamping;
  info.m_angularDamping = s.angularDamping;
  return std::make_unique<btRigidBody>(info);
}

void ApplyBodySettings(btRigidBody& body, const BodySettings& s) {
  body.setWorldTransform(s.pose);
  body.setInterpolationWorldTransform(s.pose);
  body.updateInertiaTensor();
  body.setCollisionFlags(btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK |
                         (s.kinematic ? btCollisionObject::CF_KINEMATIC_OBJECT : 0));
  // No body sleeps, so that every run simulates the same bodies every step.
  body.forceActivationState(DISABLE_DEACTIVATION);
  ApplyGravity(body, s.useGravity && !s.kinematic, s.gravity);
  ApplyConstraints(body, s.constraints);
}

void ApplyGravity(btRigidBody& body, bool use, Vec3 gravity) {
  if (use) {
    body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(ToBt(gravity));
  } else {
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(btVector3(0, 0, 0));
  }
}

void ApplyConstraints(btRigidBody& body, int constraints) {
  using namespace RigidbodyConstraints;
  const int c = constraints;
  body.setLinearFactor(
      btVector3(c & kFreezePositionX ? 0 : 1, c & kFreezePositionY ? 0 : 1, c & kFreezePositionZ ? 0 : 1));
  body.setAngularFactor(
      btVector3(c & kFreezeRotationX ? 0 : 1, c & kFreezeRotationY ? 0 : 1, c & kFreezeRotationZ ? 0 : 1));
}

void WorldImpl::RebuildBody(BodyProxy& b) {
  ++bodyRebuilds_;
  TakeBodyOut(b);
  b.needsRebuild = false;
  b.placed = false;
  GatherBodyColliders(b);
  const bool comMoved = UpdateCenterOfMass(b);
  btCollisionShape& shape = AssembleBodyShape(b);
  const BodySettings settings = ReadBodySettings(b, shape);
  const bool released = b.body && b.kinematic && !settings.kinematic;
  BuildRigidBody(b, shape, settings);
  // A kinematic body's velocity is only what Bullet read from its moves: let go, it starts
  // at rest where it stands.
  if (released) {
    b.body->setLinearVelocity(btVector3(0, 0, 0));
    b.body->setAngularVelocity(btVector3(0, 0, 0));
  }

  // The pair filter reads these as soon as the body enters the broadphase.
  const Rigidbody& rb = *b.rb;
  b.mass = rb.mass();
  b.inertiaTensor = rb.inertiaTensor();
  b.kinematic = settings.kinematic;
  b.useGravity = rb.useGravity();
  b.constraints = rb.constraints();
  b.drag = rb.drag();
  b.angularDrag = rb.angularDrag();
  b.spinLimit = rb.maxAngularVelocity();
  // A body that keeps to itself waits outside until the parking pass has seen its joints.
  b.parked = KeepsToItself(b);
  if (!b.parked) {
    world_->addRigidBody(b.body.get());
    b.inWorld = true;
  }
  parkingStale_ = true;
  writeOrderStale_ = true;
  b.writtenPos = rb.transform().Position();
  b.writtenRot = rb.transform().Rotation();
  b.hasWritten = true;

  RequeueBodyTriggers(b);
  if (comMoved) RebuildJointsOf(b);
}

// The body's colliders that have a shape, solids and triggers apart, each placed in the
// body's frame.
void WorldImpl::GatherBodyColliders(BodyProxy& b) {
  b.solids.clear();
  b.triggers.clear();
  for (auto& pp : colliders_) {
    ColliderProxy& p = *pp;
    if (p.body != &b) continue;
    TakeShapeSettings(p);
    if (!p.shape.shape) continue;
    (p.settings.trigger ? b.triggers : b.solids).push_back(&p);
  }
  b.hasTriggers = !b.triggers.empty();
  const Transform& bodyT = b.rb->transform();
  for (auto* list : {&b.solids, &b.triggers}) {
    for (ColliderProxy* p : *list) PlaceOnBody(*p, bodyT);
  }
}

// The centroid of the solids unless game code set a centre of mass; the automatic one is
// written back to the component. Returns whether it moved (joints are anchored to it).
bool WorldImpl::UpdateCenterOfMass(BodyProxy& b) {
  Rigidbody& rb = *b.rb;
  if (rb.automaticCenterOfMass_) rb.centerOfMass_ = SolidsCentroid(b.solids);
  const bool moved = !b.body || rb.centerOfMass_ != b.com;
  b.com = rb.centerOfMass_;
  b.autoCom = rb.automaticCenterOfMass_;
  b.comField = rb.centerOfMass_;
  return moved;
}

// One collider at the centre of mass is used as it is; anything else is a compound, its
// children in the order of the solids (contacts name the child by that index).
btCollisionShape& WorldImpl::AssembleBodyShape(BodyProxy& b) {
  const btTransform shift = ComShift(b);
  b.usesCompound = false;
  if (b.solids.size() == 1 && IsIdentity(shift * b.solids[0]->local)) {
    b.solids[0]->childIndex = 0;
    b.compound.reset();
    return *b.solids[0]->shape.shape;
  }
  if (b.solids.empty()) return *b.empty;
  auto compound = std::make_unique<btCompoundShape>(b.solids.size() > 8, static_cast<int>(b.solids.size()));
  for (size_t i = 0; i < b.solids.size(); ++i) {
    compound->addChildShape(shift * b.solids[i]->local, b.solids[i]->shape.shape.get());
    b.solids[i]->childIndex = static_cast<int>(i);
  }
  b.compound = std::move(compound);
  b.usesCompound = true;
  return *b.compound;
}

BodySettings WorldImpl::ReadBodySettings(const BodyProxy& b, const btCollisionShape& shape) const {
  const Rigidbody& rb = *b.rb;
  float mass = rb.mass();
  if (!(mass > 0)) {
    LogWarning("Rigidbody on " + rb.gameObject().Path() + " has mass " + std::to_string(mass) +
               "; it is simulated with 0.001 kg (give it a positive mass)");
    mass = 0.001f;
  }
  btVector3 inertia(0.1f * mass, 0.1f * mass, 0.1f * mass);  // a 0.5 m ball, for a body without colliders
  if (b.usesCompound)
    inertia = CompoundInertia(b.solids, ComShift(b), mass);
  else if (!b.solids.empty())
    shape.calculateLocalInertia(mass, inertia);
  if (rb.inertiaTensor() != Vec3{0, 0, 0}) inertia = ToBt(glm::max(rb.inertiaTensor(), Vec3{1e-6f, 1e-6f, 1e-6f}));

  BodySettings s;
  s.kinematic = rb.isKinematic();
  s.mass = s.kinematic ? 0 : mass;
  s.inertia = s.kinematic ? btVector3(0, 0, 0) : inertia;
  s.useGravity = rb.useGravity();
  s.gravity = settings_.gravity;
  s.constraints = rb.constraints();
  const Transform& t = rb.transform();
  s.pose = Pose(t.Position(), t.Rotation()) * btTransform(btQuaternion::getIdentity(), ToBt(b.com));
  return s;
}

// The first build creates the Bullet body; later ones refit it, so that joints on it that need
// no rebuild (its centre of mass stayed) keep holding the same object.
void WorldImpl::BuildRigidBody(BodyProxy& b, btCollisionShape& shape, const BodySettings& s) {
  if (!b.body) {
    b.body = CreateRigidBody(shape, s);
    b.body->setUserPointer(&b);
    b.body->setUserIndex(kBodyObject);
  } else {
    b.body->setCollisionShape(&shape);
    b.body->setMassProps(s.mass, s.inertia);
  }
  ApplyBodySettings(*b.body, s);
}

// Triggers on a body have objects of their own, placed from the body's pose: rebuild them.
void WorldImpl::RequeueBodyTriggers(BodyProxy& b) {
  for (ColliderProxy* t : b.triggers) {
    RemoveOwnObject(*t);
    t->needsObject = true;
    dirty_ = true;
  }
}

// A joint's frames are held in its bodies' centre-of-mass frames: rebuild those on `b`.
void WorldImpl::RebuildJointsOf(const BodyProxy& b) {
  for (auto& j : joints_) {
    if (j->a == &b || j->b == &b) {
      RemoveJointConstraint(*j);
      j->needsBuild = true;
      dirty_ = true;
    }
  }
}

void WorldImpl::TakeBodyOut(BodyProxy& b) {
  if (b.body && b.inWorld) world_->removeRigidBody(b.body.get());
  b.inWorld = false;
  b.parked = false;
  writeOrderStale_ = true;
}

bool WorldImpl::KeepsToItself(const BodyProxy& b) {
  return b.kinematic && b.solids.empty() && b.triggers.empty() && !b.movePos && !b.moveRot;
}

// A rider's carried ragdoll is a dozen kinematic bones without colliders: in Bullet's world
// each would be placed, have its bounds taken and be searched against the broadphase every
// step although nothing can meet it. Such a body stays out until something could: a collider
// or trigger of its own (a rebuild), a turn to dynamic (a rebuild), a joint to a dynamic body
// or a move asked of it (this pass). Bullet steps joints between kinematic bodies not at all,
// so leaving them in the world while their bodies are out changes nothing.
void WorldImpl::UpdateParking() {
  if (!parkingStale_) return;
  parkingStale_ = false;
  for (auto& b : bodies_) b->pulled = false;
  for (auto& j : joints_) {
    if (!j->Built() || !j->a || !j->b) continue;
    if (!j->a->kinematic) j->b->pulled = true;
    if (!j->b->kinematic) j->a->pulled = true;
  }
  for (auto& bp : bodies_) {
    BodyProxy& b = *bp;
    if (!b.body || (!b.inWorld && !b.parked)) continue;
    const bool keep = KeepsToItself(b) && !b.pulled;
    if (keep && b.inWorld) Park(b);
    if (!keep && b.parked) Unpark(b);
  }
}

void WorldImpl::Park(BodyProxy& b) {
  world_->removeRigidBody(b.body.get());
  b.inWorld = false;
  b.parked = true;
  b.body->setLinearVelocity(btVector3(0, 0, 0));
  b.body->setAngularVelocity(btVector3(0, 0, 0));
  writeOrderStale_ = true;
}

// Back at its Transform and at rest, so that the first step derives its velocity from where it
// goes from here, not from where it was parked.
void WorldImpl::Unpark(BodyProxy& b) {
  Reach(b);
  b.parked = false;
  b.placed = false;
  world_->addRigidBody(b.body.get());
  b.inWorld = true;
  writeOrderStale_ = true;
}

void WorldImpl::Reach(BodyProxy& b) {
  if (!b.parked) return;
  const Transform& t = *b.transform;
  const btTransform pose =
      Pose(t.Position(), Normalize(t.Rotation())) * btTransform(btQuaternion::getIdentity(), ToBt(b.com));
  b.body->setWorldTransform(pose);
  b.body->setInterpolationWorldTransform(pose);
  b.body->setLinearVelocity(btVector3(0, 0, 0));
  b.body->setAngularVelocity(btVector3(0, 0, 0));
}

void WorldImpl::NoteParkedMove(BodyProxy& b) {
  if (!b.parked) return;
  parkingStale_ = dirty_ = true;
}

void WorldImpl::PlaceBodyTriggers(BodyProxy& b) {
  if (!b.hasTriggers || !b.body) return;
  const btTransform base = b.body->getWorldTransform() * ComShift(b);
  for (ColliderProxy* t : b.triggers) {
    if (!t->object || !t->objectInWorld) continue;
    const btTransform pose = base * t->local;
    t->object->setWorldTransform(pose);
    t->object->setInterpolationWorldTransform(pose);
  }
}

}  // namespace rt::phys
