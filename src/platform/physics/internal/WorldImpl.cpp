#include "platform/physics/internal/WorldImpl.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/physics/internal/Broadphase.h"
#include "platform/physics/internal/BulletMemory.h"
#include "platform/physics/internal/Shapes.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cmath>

namespace rt::phys {

namespace {

// Decides which broadphase pairs Bullet considers at all: layers, ignore pairs, bodies and
// their own colliders, static against static.
class PairFilter final : public btOverlapFilterCallback {
 public:
  explicit PairFilter(const WorldImpl& world) : world_(world) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    return world_.ObjectsMayTouch(*static_cast<const btCollisionObject*>(p0->m_clientObject),
                                  *static_cast<const btCollisionObject*>(p1->m_clientObject));
  }

 private:
  const WorldImpl& world_;
};

// The same rules between the children of compound bodies (Bullet asks per child pair).
bool ChildPairAllowed(const btCollisionShape* s0, const btCollisionShape* s1) {
  const ColliderProxy* a = WorldImpl::ColliderOfShape(s0);
  const ColliderProxy* b = WorldImpl::ColliderOfShape(s1);
  if (!a || !b) return true;
  return a->world->PairAllowed(*a, *b);
}

// Friction and bounciness of a new contact point: the average of the two colliders'.
bool CombineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                      const btCollisionObjectWrapper* w1, int, int) {
  const ColliderProxy* a = WorldImpl::ColliderOfWrapper(w0);
  const ColliderProxy* b = WorldImpl::ColliderOfWrapper(w1);
  if (a && b) {
    cp.m_combinedFriction = 0.5f * (a->settings.friction + b->settings.friction);
    cp.m_combinedRestitution = 0.5f * (a->settings.bounciness + b->settings.bounciness);
  }
  return true;
}

// The solver's working arrays sized at load for more contacts and joints than a level holds,
// so that a body joining the play (a truck let loose, a crate dropped) does not grow them in
// the middle of a step.
class PresizedSolver final : public btSequentialImpulseConstraintSolver {
 public:
  PresizedSolver() {
    constexpr int kBodies = 256, kContacts = 1024, kJointRows = 1024, kJoints = 256;
    m_tmpSolverBodyPool.reserve(kBodies);
    m_tmpSolverContactConstraintPool.reserve(kContacts);
    m_tmpSolverNonContactConstraintPool.reserve(kJointRows);
    m_tmpSolverContactFrictionConstraintPool.reserve(2 * kContacts);
    m_tmpSolverContactRollingFrictionConstraintPool.reserve(kContacts / 4);
    m_orderTmpConstraintPool.reserve(kContacts);
    m_orderNonContactConstraintPool.reserve(kJointRows);
    m_orderFrictionConstraintPool.reserve(2 * kContacts);
    m_tmpConstraintSizesPool.reserve(kJoints);
  }
};

// Bullet's world, less the second bounds update of what the step has just placed. A
// body-less collider moved before the step gets its bounds then, in collider order (the
// order the broadphase finds its new pairs in); Bullet would take the same bounds again for
// every active object at the start of its step, which changes nothing in the broadphase but
// costs as much as the first time for a whole herd of hit zones.
class SteppedWorld final : public btDiscreteDynamicsWorld {
 public:
  SteppedWorld(btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s, btCollisionConfiguration* c,
               const int64_t& steps)
      : btDiscreteDynamicsWorld(d, b, s, c), steps_(steps) {}
  void updateAabbs() override {
    const int placed = BoundsTag(steps_);
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
      btCollisionObject* o = m_collisionObjects[i];
      if (o->getUserIndex2() == placed) continue;
      if (m_forceUpdateAllAabbs || o->isActive()) updateSingleAabb(o);
    }
  }

 private:
  const int64_t& steps_;
};

// Whether an object may pair with a hit zone, by the rules of PairAllowed: a zone is neither
// dynamic nor a trigger nor carried, so its partner must be dynamic or a carried trigger.
bool MayMeetZones(const btCollisionObject& object) {
  if (object.getUserIndex() == kBodyObject) return !static_cast<const BodyProxy*>(object.getUserPointer())->kinematic;
  if (object.getUserIndex() != kColliderObject) return false;
  const auto& p = *static_cast<const ColliderProxy*>(object.getUserPointer());
  return p.settings.trigger && (p.body || p.character);
}

// A hit zone: a body-less solid collider seen to move.
bool IsZone(const ColliderProxy& p) {
  return p.moves && !p.body && !p.character && !p.settings.trigger;
}

int GroupOf(const ColliderProxy& p) {
  return IsZone(p) ? Broadphase::kZoneGroup : btBroadphaseProxy::DefaultFilter;
}

}  // namespace

int BoundsTag(int64_t step) {
  return static_cast<int>(step & 0x3fffffff) + 1;
}

WorldImpl::WorldImpl(Engine& engine) : engine_(engine) {
  InstallBulletMemory();
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  broadphase_ = std::make_unique<Broadphase>(&MayMeetZones);
  solver_ = std::make_unique<PresizedSolver>();
  world_ = std::make_unique<SteppedWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get(), steps_);
  filter_ = std::make_unique<PairFilter>(*this);
  world_->getPairCache()->setOverlapFilterCallback(filter_.get());
  // Static objects only change bounds when the world moves them (it updates them then).
  world_->setForceUpdateAllAabbs(false);
  gContactAddedCallback = &CombineMaterials;
  gCompoundChildShapePairCallback = &ChildPairAllowed;
  gCompoundCompoundChildShapePairCallback = &ChildPairAllowed;
  SetSettings(settings_);
  colliders_.reserve(256);
  bodies_.reserve(128);
  joints_.reserve(64);
  writeOrder_.reserve(128);
  changedColliders_.reserve(256);
  changedBodies_.reserve(128);
  changedJoints_.reserve(64);
  pollColliders_.reserve(256);
  loose_.reserve(256);
  childColliders_.reserve(64);
  polledShapes_.reserve(8);
  layers_.reserve(256);
  touches_.reserve(256);
  sortedFrom_.reserve(256);
  sortOrder_.reserve(256);
  sortedTouches_.reserve(256);
  known_.reserve(256);
  nextKnown_.reserve(256);
  events_.reserve(64);
  contacts_.reserve(256);
  flipped_.reserve(16);
  overlapScratch_.reserve(64);
  queryStack_.reserve(256);
}

WorldImpl::~WorldImpl() {
  for (auto& j : joints_) {
    RemoveJointConstraint(*j);
    j->joint->proxy_ = nullptr;
  }
  for (auto& b : bodies_) {
    TakeBodyOut(*b);
    b->rb->proxy_ = nullptr;
  }
  for (auto& c : colliders_) {
    RemoveOwnObject(*c);
    c->collider->proxy_ = nullptr;
  }
  joints_.clear();
  bodies_.clear();  // compounds go before the collider shapes they hold
  colliders_.clear();
}

void WorldImpl::AddCollider(Collider& c) {
  if (c.proxy_) return;
  auto p = std::make_unique<ColliderProxy>();
  p->world = this;
  p->collider = &c;
  p->transform = &c.transform();
  p->id = c.CreationOrder();
  p->order = ++registrations_;
  p->character = dynamic_cast<CharacterController*>(&c) != nullptr;
  p->terrain = dynamic_cast<TerrainCollider*>(&c) != nullptr;
  p->settings = ReadShapeSettings(*p);
  c.proxy_ = p.get();
  colliders_.push_back(std::move(p));
  attachDirty_ = dirty_ = rolesStale_ = true;
}

void WorldImpl::RemoveCollider(Collider& c) {
  ColliderProxy* p = c.proxy_;
  if (!p) return;
  Detach(*p);
  ForgetPairsOf(p->id);
  c.proxy_ = nullptr;
  if (p->queued) std::erase(changedColliders_, p);
  rolesStale_ = true;
  std::erase_if(colliders_, [p](const auto& x) { return x.get() == p; });
}

void WorldImpl::AddBody(Rigidbody& rb) {
  if (rb.proxy_) return;
  auto b = std::make_unique<BodyProxy>();
  b->world = this;
  b->rb = &rb;
  b->transform = &rb.transform();
  b->id = rb.CreationOrder();
  b->order = ++registrations_;
  b->drag = rb.drag();
  b->angularDrag = rb.angularDrag();
  b->spinLimit = rb.maxAngularVelocity();
  b->empty = std::make_unique<btEmptyShape>();
  rb.proxy_ = b.get();
  bodies_.push_back(std::move(b));
  changedBodies_.reserve(bodies_.size());
  attachDirty_ = dirty_ = true;
}

void WorldImpl::RemoveBody(Rigidbody& rb) {
  BodyProxy* b = rb.proxy_;
  if (!b) return;
  for (auto& j : joints_) {
    if (j->a == b || j->b == b) {
      RemoveJointConstraint(*j);
      j->needsBuild = true;
    }
  }
  for (auto& c : colliders_) {
    if (c->body != b) continue;
    RemoveOwnObject(*c);
    c->body = nullptr;
    c->childIndex = -1;
  }
  TakeBodyOut(*b);
  rb.proxy_ = nullptr;
  if (b->queued) std::erase(changedBodies_, b);
  std::erase_if(bodies_, [b](const auto& x) { return x.get() == b; });
  attachDirty_ = dirty_ = rolesStale_ = true;
}

void WorldImpl::AddJoint(Joint& j) {
  if (j.proxy_) return;
  auto p = std::make_unique<JointProxy>();
  p->world = this;
  p->joint = &j;
  p->hinge = dynamic_cast<HingeJoint*>(&j);
  p->cone = dynamic_cast<ConeTwistJoint*>(&j);
  p->id = j.CreationOrder();
  p->order = ++registrations_;
  j.proxy_ = p.get();
  joints_.push_back(std::move(p));
  changedJoints_.reserve(joints_.size());
  freeSpinJoints_.reserve(joints_.size());
  dirty_ = true;
}

void WorldImpl::RemoveJoint(Joint& j) {
  JointProxy* p = j.proxy_;
  if (!p) return;
  RemoveJointConstraint(*p);
  j.proxy_ = nullptr;
  if (p->queued) std::erase(changedJoints_, p);
  if (p->freeSpinListed) std::erase(freeSpinJoints_, p);
  std::erase_if(joints_, [p](const auto& x) { return x.get() == p; });
}

namespace {
template <class Proxy>
void Queue(Proxy& p, std::vector<Proxy*>& list) {
  if (p.queued) return;
  p.queued = true;
  list.push_back(&p);
}
}  // namespace

void WorldImpl::NoteChanged(ColliderProxy& p) {
  Queue(p, changedColliders_);
}

void WorldImpl::NoteChanged(BodyProxy& b) {
  Queue(b, changedBodies_);
}

void WorldImpl::NoteChanged(JointProxy& j) {
  Queue(j, changedJoints_);
}

void WorldImpl::Flush() {
  if (!dirty_) return;
  dirty_ = false;
  if (attachDirty_) {
    attachDirty_ = false;
    rolesStale_ = true;
    for (auto& p : colliders_) Reattach(*p);
  }
  for (auto& b : bodies_) {
    if (b->needsRebuild) RebuildBody(*b);
  }
  for (auto& p : colliders_) {
    if (p->needsObject) BuildOwnObject(*p);
  }
  jointsWaiting_ = false;
  for (auto& j : joints_) {
    if (j->needsBuild) BuildJoint(*j);
    jointsWaiting_ = jointsWaiting_ || j->needsBuild;
  }
  UpdateParking();
}

BodyProxy* WorldImpl::FindBodyFor(const ColliderProxy& p) const {
  if (p.character || p.terrain) return nullptr;
  for (Transform* t = &p.collider->transform(); t; t = t->Parent()) {
    if (Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>(); rb && rb->proxy_) return rb->proxy_;
  }
  return nullptr;
}

void WorldImpl::Reattach(ColliderProxy& p) {
  p.parentSeen = p.collider->transform().Parent();
  BodyProxy* target = FindBodyFor(p);
  const bool placed = p.body != nullptr || p.objectInWorld || p.needsObject;
  if (placed && target == p.body) return;
  Detach(p);
  p.body = target;
  if (target) {
    target->needsRebuild = true;
    TakeBodyOut(*target);
  } else {
    p.needsObject = true;
  }
}

void WorldImpl::Detach(ColliderProxy& p) {
  RemoveOwnObject(p);
  p.needsObject = false;
  if (BodyProxy* b = p.body) {
    p.body = nullptr;
    std::erase(b->solids, &p);
    std::erase(b->triggers, &p);
    b->hasTriggers = !b->triggers.empty();
    b->needsRebuild = true;
    TakeBodyOut(*b);
    dirty_ = true;
  }
  p.childIndex = -1;
}

Vec3 ReadShapeScale(const ColliderProxy& p) {
  return p.terrain || p.character ? vec::kOne : p.transform->LossyScale();
}

ShapeSettings ReadShapeSettings(const ColliderProxy& p) {
  const Collider& c = *p.collider;
  ShapeSettings s;
  s.spec = c.Shape();
  s.scale = ReadShapeScale(p);
  s.forBody = p.body != nullptr;
  s.trigger = c.isTrigger();
  s.layer = c.gameObject().layer;
  s.friction = c.friction();
  s.bounciness = c.bounciness();
  return s;
}

// Before a collider goes into the world: its trigger flag, layer and material as they are
// now, its shape rebuilt if the geometry changed. (The material's setters keep it current
// from then on.)
void WorldImpl::TakeShapeSettings(ColliderProxy& p) {
  const ShapeSettings wanted = ReadShapeSettings(p);
  p.settings.trigger = wanted.trigger;
  // The layer watch compares with the layer applied: taken again when that changes here.
  if (wanted.layer != p.settings.layer) rolesStale_ = true;
  p.settings.layer = wanted.layer;
  p.settings.friction = wanted.friction;
  p.settings.bounciness = wanted.bounciness;
  BuildShapeIfNeeded(p, wanted);
}

void WorldImpl::BuildShapeIfNeeded(ColliderProxy& p, const ShapeSettings& wanted) {
  ShapeSettings& built = p.settings;
  if (p.shapeBuilt && wanted.spec == built.spec && wanted.scale == built.scale && wanted.forBody == built.forBody)
    return;
  built.spec = wanted.spec;
  built.scale = wanted.scale;
  built.forBody = wanted.forBody;
  p.shapeBuilt = true;
  ++shapeBuilds_;
  const Collider& c = *p.collider;
  std::string problem;
  if (!BuildShape(wanted, p.shape, problem)) {
    LogWarning(std::string(c.Type().name) + " on " + c.gameObject().Path() + ": " + problem +
               "; it stays out of the physics world until fixed");
    p.shape = ShapeData{};
    return;
  }
  if (wanted.forBody && wanted.spec.kind == ShapeSpec::Kind::TriangleMesh) {
    LogWarning("MeshCollider on " + c.gameObject().Path() +
               " moves with a body, so it is simulated as its convex hull (set convex to say so)");
  }
  p.shape.shape->setUserIndex(kShapeTag);
  p.shape.shape->setUserPointer(&p);
}

namespace {

// Whether a collider's own object moves: it follows a body, is a character, or was seen to move.
bool Moves(const ColliderProxy& p) {
  return p.body || p.character || p.moves;
}

}  // namespace

int WorldImpl::CollisionFlagsFor(const ColliderProxy& p) const {
  int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (p.settings.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  flags |= Moves(p) ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  return flags;
}

btTransform WorldImpl::OwnObjectPose(const ColliderProxy& p) const {
  if (p.body && p.body->body) {
    return p.body->body->getWorldTransform() * ComShift(*p.body) * p.local;
  }
  const Transform& t = *p.transform;
  return OwnObjectPose(p, t.Position(), t.Rotation());
}

btTransform WorldImpl::OwnObjectPose(const ColliderProxy& p, Vec3 pos, Quat rot) {
  if (p.character) return btTransform(btQuaternion::getIdentity(), ToBt(pos) + p.shape.offset.getOrigin());
  return Pose(pos, rot) * p.shape.offset;
}

// Bullet takes a resting object out of the broadphase's resting set each time it moves and
// puts it back once it has stood still for a step, searching both sets for new pairs every
// time; an object it updates every step stays in the moving set and is searched again only
// when it leaves its margin. What pairs with it, what queries and the bake see of it stay
// as they were: those follow the component, not Bullet's flags.
void WorldImpl::StartMoving(ColliderProxy& p) {
  p.moves = true;
  btCollisionObject& o = *p.object;
  o.setCollisionFlags(CollisionFlagsFor(p));
  o.forceActivationState(DISABLE_DEACTIVATION);
  // A hit zone goes over to the broadphase's tree of zones.
  if (IsZone(p) && p.objectInWorld) {
    world_->removeCollisionObject(&o);
    world_->addCollisionObject(&o, GroupOf(p), btBroadphaseProxy::AllFilter);
  }
}

void WorldImpl::BuildOwnObject(ColliderProxy& p) {
  p.needsObject = false;
  RemoveOwnObject(p);
  TakeShapeSettings(p);
  if (!p.shape.shape) return;
  if (!p.object) p.object = std::make_unique<btCollisionObject>();
  btCollisionObject& o = *p.object;
  o.setCollisionShape(p.shape.shape.get());
  o.setUserPointer(&p);
  o.setUserIndex(kColliderObject);
  o.setCollisionFlags(CollisionFlagsFor(p));
  // Static objects rest (their bounds are updated when they move); moving ones never do.
  o.forceActivationState(Moves(p) ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  o.setFriction(p.settings.friction);
  o.setRestitution(p.settings.bounciness);
  const btTransform pose = OwnObjectPose(p);
  o.setWorldTransform(pose);
  o.setInterpolationWorldTransform(pose);
  p.posSeen = p.collider->transform().Position();
  p.rotSeen = p.collider->transform().Rotation();
  world_->addCollisionObject(&o, GroupOf(p), btBroadphaseProxy::AllFilter);
  p.objectInWorld = true;
}

void WorldImpl::RemoveOwnObject(ColliderProxy& p) {
  if (p.object && p.objectInWorld) world_->removeCollisionObject(p.object.get());
  p.objectInWorld = false;
}

void WorldImpl::Refilter(ColliderProxy& p) {
  // Bullet filters pairs when they are first found: re-adding drops the old ones.
  if (p.body && !p.settings.trigger) {
    BodyProxy& b = *p.body;
    if (b.inWorld) {
      world_->removeRigidBody(b.body.get());
      world_->addRigidBody(b.body.get());
    }
  } else if (p.objectInWorld) {
    world_->removeCollisionObject(p.object.get());
    world_->addCollisionObject(p.object.get(), GroupOf(p), btBroadphaseProxy::AllFilter);
  }
}

void WorldImpl::RefilterAll() {
  for (auto& b : bodies_) {
    if (b->inWorld) {
      world_->removeRigidBody(b->body.get());
      world_->addRigidBody(b->body.get());
    }
  }
  for (auto& p : colliders_) {
    if (p->objectInWorld) {
      world_->removeCollisionObject(p->object.get());
      world_->addCollisionObject(p->object.get(), GroupOf(*p), btBroadphaseProxy::AllFilter);
    }
  }
}

void WorldImpl::SetSettings(const PhysicsSettings& s) {
  settings_ = s;
  settings_.layerCollisionMasks.resize(kLayerCount, -1);
  layerMasks_.assign(kLayerCount, 0xFFFFFFFFu);
  for (int i = 0; i < kLayerCount; ++i)
    layerMasks_[static_cast<size_t>(i)] = static_cast<uint32_t>(settings_.layerCollisionMasks[static_cast<size_t>(i)]);
  // A collision matrix is symmetric: a pair collides only when both rows say so.
  for (int a = 0; a < kLayerCount; ++a) {
    for (int b = 0; b < kLayerCount; ++b) {
      if (!(layerMasks_[static_cast<size_t>(b)] & LayerBit(a))) layerMasks_[static_cast<size_t>(a)] &= ~LayerBit(b);
    }
  }
  for (int i = 0; i < kLayerCount; ++i)
    settings_.layerCollisionMasks[static_cast<size_t>(i)] = static_cast<int>(layerMasks_[static_cast<size_t>(i)]);
  settings_.solverIterations = std::max(1, settings_.solverIterations);
  world_->getSolverInfo().m_numIterations = settings_.solverIterations;
  SetGravity(settings_.gravity);
  RefilterAll();
}

void WorldImpl::SetGravity(Vec3 g) {
  settings_.gravity = g;
  world_->setGravity(ToBt(g));
  for (auto& b : bodies_) {
    if (b->body && b->useGravity && !b->kinematic) b->body->setGravity(ToBt(g));
  }
}

bool WorldImpl::LayersCollide(int a, int b) const {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return true;
  return (layerMasks_[static_cast<size_t>(a)] & LayerBit(b)) != 0;
}

void WorldImpl::SetLayerCollision(int a, int b, bool collide) {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
    LogError("IgnoreLayerCollision: layers run from 0 to 31, not " + std::to_string(a) + " and " + std::to_string(b));
    return;
  }
  if (LayersCollide(a, b) == collide) return;
  auto set = [&](int row, int bit) {
    uint32_t& m = layerMasks_[static_cast<size_t>(row)];
    m = collide ? (m | LayerBit(bit)) : (m & ~LayerBit(bit));
    settings_.layerCollisionMasks[static_cast<size_t>(row)] = static_cast<int>(m);
  };
  set(a, b);
  set(b, a);
  RefilterAll();
}

void WorldImpl::SetIgnored(Collider& a, Collider& b, bool ignore) {
  const uint64_t x = a.CreationOrder(), y = b.CreationOrder();
  const std::pair<uint64_t, uint64_t> pair{std::min(x, y), std::max(x, y)};
  auto it = std::lower_bound(ignored_.begin(), ignored_.end(), pair);
  const bool present = it != ignored_.end() && *it == pair;
  if (present == ignore) return;
  if (ignore)
    ignored_.insert(it, pair);
  else
    ignored_.erase(it);
  for (Collider* c : {&a, &b}) {
    if (ColliderProxy* p = c->proxy_) Refilter(*p);
  }
}

bool WorldImpl::IsIgnored(uint64_t a, uint64_t b) const {
  if (ignored_.empty()) return false;
  const std::pair<uint64_t, uint64_t> pair{std::min(a, b), std::max(a, b)};
  return std::binary_search(ignored_.begin(), ignored_.end(), pair);
}

// The broadphase asks this for every overlap it finds (a herd's hit zones meet each other
// all the time), so the cheap rules go first and the search of the ignore list last.
bool WorldImpl::PairAllowed(const ColliderProxy& a, const ColliderProxy& b) const {
  if (&a == &b) return false;
  if (a.body && a.body == b.body) return false;
  const bool aDynamic = a.body && !a.body->kinematic;
  const bool bDynamic = b.body && !b.body->kinematic;
  if (!aDynamic && !bDynamic) {
    // Nothing pushes here; only a trigger meeting something that moves reports.
    if (!a.settings.trigger && !b.settings.trigger) return false;
    const bool aMoves = a.body || a.character;
    const bool bMoves = b.body || b.character;
    if (!aMoves && !bMoves) return false;
  }
  if (!LayersCollide(a.settings.layer, b.settings.layer)) return false;
  return !IsIgnored(a.id, b.id);
}

bool WorldImpl::CharacterMayHit(const ColliderProxy& self, const ColliderProxy& other) const {
  return &self != &other && !other.settings.trigger && LayersCollide(self.settings.layer, other.settings.layer) &&
         !IsIgnored(self.id, other.id);
}

std::span<ColliderProxy* const> WorldImpl::CollidersOf(const btCollisionObject& object) {
  if (object.getUserIndex() == kColliderObject) {
    auto* p = static_cast<ColliderProxy*>(object.getUserPointer());
    return {&p->self, 1};
  }
  if (object.getUserIndex() == kBodyObject) {
    auto* b = static_cast<BodyProxy*>(object.getUserPointer());
    return b->solids;
  }
  return {};
}

bool WorldImpl::ObjectsMayTouch(const btCollisionObject& a, const btCollisionObject& b) const {
  if (a.getUserIndex() == kColliderObject && b.getUserIndex() == kColliderObject) {
    return PairAllowed(*static_cast<const ColliderProxy*>(a.getUserPointer()),
                       *static_cast<const ColliderProxy*>(b.getUserPointer()));
  }
  for (const ColliderProxy* x : CollidersOf(a)) {
    for (const ColliderProxy* y : CollidersOf(b)) {
      if (PairAllowed(*x, *y)) return true;
    }
  }
  return false;
}

ColliderProxy* WorldImpl::ColliderOf(const btCollisionObject* object, int index) {
  if (!object) return nullptr;
  if (object->getUserIndex() == kColliderObject) return static_cast<ColliderProxy*>(object->getUserPointer());
  if (object->getUserIndex() == kBodyObject) {
    auto* b = static_cast<BodyProxy*>(object->getUserPointer());
    if (b->solids.empty()) return nullptr;
    if (!b->usesCompound) return b->solids[0];
    if (index < 0 || static_cast<size_t>(index) >= b->solids.size()) return nullptr;
    return b->solids[static_cast<size_t>(index)];
  }
  return nullptr;
}

ColliderProxy* WorldImpl::ColliderOfShape(const btCollisionShape* shape) {
  if (shape && shape->getUserIndex() == kShapeTag) return static_cast<ColliderProxy*>(shape->getUserPointer());
  return nullptr;
}

ColliderProxy* WorldImpl::ColliderOfWrapper(const btCollisionObjectWrapper* wrapper) {
  for (const btCollisionObjectWrapper* w = wrapper; w; w = w->m_parent) {
    if (ColliderProxy* c = ColliderOfShape(w->getCollisionShape())) return c;
  }
  return wrapper ? ColliderOf(wrapper->getCollisionObject(), -1) : nullptr;
}

bool WorldImpl::QueryAccepts(const ColliderProxy& c, LayerMask mask, QueryTriggers triggers) const {
  // The component's own switches, so a query right after game code changed them agrees.
  if (!(mask & LayerBit(c.collider->gameObject().layer))) return false;
  if (!c.collider->isTrigger()) return true;
  return triggers == QueryTriggers::Collide || (triggers == QueryTriggers::UseGlobal && settings_.queriesHitTriggers);
}

}  // namespace rt::phys
