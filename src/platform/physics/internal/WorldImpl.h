#pragma once
// The physics world's Bullet side. Only the physics .cpp files include this header.
//
// The world owns one proxy per enabled collider, body and joint. Proxies own the Bullet
// objects; components point at their proxy and the proxy back at its component, and both
// links are cut when the component leaves the world (OnDisable always precedes destruction).
//
//   - A dynamic or kinematic body is one btRigidBody whose shape is its solid colliders: the
//     collider's own shape when there is one collider placed at the centre of mass, else a
//     compound. Bullet places the body at its centre of mass; `com` converts. A kinematic
//     body that nothing can meet stays out of Bullet's world (BodyProxy::parked).
//   - Static colliders, triggers (also those moving with a body) and character movers have
//     their own btCollisionObject each.
//   - Every shape made for a collider is tagged (kShapeTag, user pointer = proxy), so contacts,
//     compound children and query hits map back to colliders.
//   - Building goes from plain records to Bullet objects: a collider's ShapeSettings become
//     its shape (Shapes.cpp), a body's solids and its BodySettings become its btRigidBody
//     (Bodies.cpp).
//
// Structure changes (components added or removed, attachments, shapes) are applied lazily
// by Flush, before each step and query, so a component configured right after AddComponent
// is built once with its final fields.

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ConeTwistJoint.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/internal/Shapes.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <span>
#include <vector>

namespace rt {
class CharacterController;
}

namespace rt::phys {

inline constexpr int kShapeTag = 0x52547368;  // user index of shapes made for colliders
inline constexpr int kColliderObject = 1;     // user index of a collider's own object
inline constexpr int kBodyObject = 2;         // user index of a body's btRigidBody

inline btVector3 ToBt(Vec3 v) {
  return btVector3(v.x, v.y, v.z);
}
inline Vec3 ToRt(const btVector3& v) {
  return Vec3{v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(Quat q) {
  return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quat ToRt(const btQuaternion& q) {
  return Quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform Pose(Vec3 p, Quat q) {
  return btTransform(ToBt(q), ToBt(p));
}

struct BodyProxy;
class WorldImpl;

// A terrain triangle as a character's move keeps it for its queries (Queries.cpp), with what
// the queries work out of it once for the whole move.
struct TerrainTriangle {
  btVector3 corners[3];      // the terrain's frame (m)
  int part = 0, index = 0;   // as the terrain names it
  float upLo = 0, upHi = 0;  // heights the terrain tests a box's against (m)
  bool filled = false;       // whether the above is taken yet (the cell's first triangle says)
  bool prepared = false;     // whether the rest is worked out yet
  bool planar = false;       // whether it has a plane (is not a sliver)
  btVector3 world[3];        // the corners (world, m)
  btVector3 normal{0, 0, 0};  // of its plane (world, unit)
  float lo[2] = {0, 0}, hi[2] = {0, 0};  // its shadow's box on the level plane (world x, z; m)
};

// Works out what every query of a move tests a kept triangle by, as they work it out: its
// corners in the world (a terrain that is not turned is only shifted), their shadow's box on
// the level plane and its plane's unit normal (a sliver has none).
void PrepareTriangle(TerrainTriangle& t, const btTransform& toWorld, bool shifted);

// The highest corner of each of a height field's cells, made the first time a ray meets the
// field, so that a ray passing above the ground can leave its triangles untested.
struct FieldTops {
  const btCollisionShape* shape = nullptr;
  int64_t shapeBuilds = -1;  // the world's count when made: a shape built since may sit at the same address
  btVector3 scaling{0, 0, 0};  // the field's when made
  int columns = 0, rows = 0;   // cells across x and along z
  std::vector<float> cells;    // row by row (m, the field's frame)
};

// Proxies start on a cache line of their own with what every step reads: the pass that
// follows Transforms, the pair filter, the contact callbacks and the events find it there
// (the rest is read when something changes).
struct alignas(64) ColliderProxy {
  Transform* transform = nullptr;  // the collider's own, for the per-step reads
  // Own collision object (static colliders, triggers, characters).
  std::unique_ptr<btCollisionObject> object;
  BodyProxy* body = nullptr;   // the body it moves with, null when static
  ColliderProxy* self = this;  // so a lone collider can be viewed as a list of one
  uint64_t id = 0;             // the collider's creation order: events and overlaps sort by it
  bool objectInWorld = false;
  // A static collider seen to move (a hit zone carried by an animal, a door): from then on
  // its object is a kinematic one that the broadphase keeps among what moves, rather than one
  // taken out of the resting set and put back each time it moves; a solid one among the hit
  // zones, which are not searched against each other (Broadphase.h).
  bool moves = false;
  bool character = false;
  bool terrain = false;
  bool queued = false;  // waits in the world's list of colliders to look at before the step
  bool fieldsDue = false;  // its settings or layer may have changed, not only its placement
  bool needsObject = false;
  bool shapeBuilt = false;
  Vec3 posSeen{0, 0, 0};
  Quat rotSeen{1, 0, 0, 0};

  // What the shape was built from, and its switches as last applied.
  ShapeSettings settings;
  ShapeData shape;

  WorldImpl* world = nullptr;
  Collider* collider = nullptr;
  Transform* parentSeen = nullptr;
  uint64_t order = 0;  // when it entered the world: changes are taken up in this order

  // The shape's frame relative to the body's object (m, unscaled), for attached colliders.
  btTransform local = btTransform::getIdentity();
  Vec3 relPosSeen{0, 0, 0};
  Quat relRotSeen{1, 0, 0, 0};
  int childIndex = -1;  // solid attached colliders: index among the body's solids
};

// The collider's shape settings as its component and object have them now. Terrains and
// character capsules keep their own size whatever the object's scale; a collider that moves
// with a body is built for it.
ShapeSettings ReadShapeSettings(const ColliderProxy& p);
// The scale part of those settings alone (ReadShapeSettings(p).scale).
Vec3 ReadShapeScale(const ColliderProxy& p);

// What the passes around Bullet's step and the pair filter read of every body fills its first
// cache line; the second holds the pose as written and the velocities before the step, so
// that the write-back touches only these two (the rest is read when something changes).
struct alignas(64) BodyProxy {
  std::unique_ptr<btRigidBody> body;
  Transform* transform = nullptr;  // the body's own, for the per-step reads and writes
  // Its colliders that have a shape: the solids make the body's shape (in this order when a
  // compound), the triggers have objects of their own placed from the body's pose.
  std::vector<ColliderProxy*> solids;
  // The component's per-step numbers, copied by its setters, so that the passes around
  // Bullet's step stay off the component.
  float drag = 0, angularDrag = 0;  // 1/s
  float spinLimit = 7;              // rad/s, negative: none
  bool inWorld = false;
  bool kinematic = false;  // as last applied
  bool usesCompound = false;
  bool hasWritten = false;
  bool movePos = false, moveRot = false, movedThisStep = false;
  bool placed = false;  // a kinematic body placed at its Transform since it was built
  // Kept out of Bullet's world while nothing can touch it, find it or pull on it: kinematic,
  // without solid colliders or triggers, no joint to a dynamic body, no move asked. Its
  // Bullet pose is then brought to its Transform only when something reads it (Reach).
  bool parked = false;
  bool pulled = false;  // scratch of the parking pass: a joint ties it to a dynamic body
  bool shifted = false;
  bool hasTriggers = false;  // !triggers.empty(), kept here so that the write-back need not look
  Vec3 com{0, 0, 0};  // centre of mass in the object frame (m)
  // Transform pose after the last write-back, to notice game code moving it.
  Vec3 writtenPos{0, 0, 0};
  Quat writtenRot{1, 0, 0, 0};
  // Velocities before the step, for collision relative velocities (m/s, rad/s, m; world).
  Vec3 preLinear{0, 0, 0}, preAngular{0, 0, 0};
  Vec3 preCom{0, 0, 0};
  std::vector<ColliderProxy*> triggers;
  // Moving an assembly: the nearest dynamic body above this one in the hierarchy (taken with
  // the write order), and this step's rigid motion of the assembly, if game code moved it: the
  // turn and shift of Bullet's poses, and the velocities of the body it was moved through
  // (its "mover", whose own velocity is kept) at its centre of mass before the move.
  BodyProxy* carrier = nullptr;

  WorldImpl* world = nullptr;
  Rigidbody* rb = nullptr;
  uint64_t id = 0;
  uint64_t order = 0;   // when it entered the world: changes are taken up in this order
  bool queued = false;  // waits in the world's list of bodies to look at before the step
  bool needsRebuild = true;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btEmptyShape> empty;

  // Settings as last applied.
  float mass = 1;
  Vec3 inertiaTensor{0, 0, 0};
  bool useGravity = true;
  int constraints = 0;
  bool autoCom = true;
  Vec3 comField{0, 0, 0};

  Vec3 moveTarget{0, 0, 0};
  Quat moveRotTarget{1, 0, 0, 0};
  btTransform shift = btTransform::getIdentity();
  btVector3 moverCom{0, 0, 0}, moverLinear{0, 0, 0}, moverAngular{0, 0, 0};
  int depth = 0;
};

// What a body's btRigidBody is built with, read from its Rigidbody and its solid colliders.
// Bodies carry no layer or mask of their own: which pairs meet is decided per collider, from
// each collider's layer (ShapeSettings), by the world's pair filter.
struct BodySettings {
  float mass = 1;                                 // kg as Bullet holds it; 0 for a kinematic body
  btVector3 inertia{0, 0, 0};                     // principal moments at the centre of mass (kg·m²)
  bool kinematic = false;                         // follows its Transform, pushed by nothing
  bool useGravity = true;                         // takes effect on dynamic bodies only
  Vec3 gravity{0, -9.81f, 0};                     // m/s², world
  int constraints = RigidbodyConstraints::kNone;  // frozen world axes
  btTransform pose = btTransform::getIdentity();  // centre-of-mass frame (m, world)
  // Bullet's own damping (1/s) stays off: drag and angular drag are applied before each step.
  float linearDamping = 0, angularDamping = 0;
};

// A new Bullet body with `s`'s mass, inertia, pose and damping; ApplyBodySettings does the rest.
std::unique_ptr<btRigidBody> CreateRigidBody(btCollisionShape& shape, const BodySettings& s);
// Places `body` at `s.pose` and sets its flags, gravity and frozen axes.
void ApplyBodySettings(btRigidBody& body, const BodySettings& s);
// World gravity for a body that uses it (dynamic bodies), none for the others.
void ApplyGravity(btRigidBody& body, bool use, Vec3 gravity);
// Frozen world axes (RigidbodyConstraints bits) as Bullet's linear and angular factors.
void ApplyConstraints(btRigidBody& body, int constraints);

struct JointProxy {
  WorldImpl* world = nullptr;
  Joint* joint = nullptr;
  HingeJoint* hinge = nullptr;     // the joint as a hinge, or null
  ConeTwistJoint* cone = nullptr;  // the joint as a cone-twist, or null
  uint64_t id = 0;
  uint64_t order = 0;   // when it entered the world: changes are taken up in this order
  bool queued = false;  // waits in the world's list of joints to look at before the step
  std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;  // a hinge's
  std::unique_ptr<btConeTwistConstraint> coneConstraint;       // a cone-twist's
  BodyProxy* a = nullptr;
  BodyProxy* b = nullptr;
  bool needsBuild = true;
  bool warned = false;
  // What it was built from.
  Handle connected;
  Vec3 anchor{0, 0, 0}, axis{1, 0, 0}, connectedAnchor{0, 0, 0}, swingAxis{0, 1, 0};
  bool autoAnchor = true, enableCollision = false;
  // Drives and limits as last applied.
  bool useMotor = false, useSpring = false, useLimits = false;
  JointMotor motor;
  JointSpring spring;
  JointLimits limits;
  bool motorEngaged = false;
  bool freeSpinListed = false;  // in the world's list of free-spinning motors
  float twistMin = 0, twistMax = 0, swing1 = 0, swing2 = 0;  // degrees
  btTransform restFrameB = btTransform::getIdentity();         // a cone-twist's connected frame as built
  bool restFrameKept = false;

  bool Built() const { return constraint || coneConstraint; }
  btTypedConstraint* Constraint() const {
    return constraint ? static_cast<btTypedConstraint*>(constraint.get()) : coneConstraint.get();
  }
};

// The tag (a collision object's user index 2) of an object whose bounds were taken before
// step `step` (StepCount()), so that the step itself leaves them alone.
int BoundsTag(int64_t step);

// From a body's centre-of-mass frame (Bullet's) to its object's frame.
inline btTransform ComShift(const BodyProxy& b) {
  return btTransform(btQuaternion::getIdentity(), -ToBt(b.com));
}
// Placement of `t` in the unscaled frame of its ancestor `body` (m), from local values only.
btTransform RelativePose(const Transform& t, const Transform& body);

class WorldImpl {
 public:
  explicit WorldImpl(Engine& engine);
  ~WorldImpl();
  WorldImpl(const WorldImpl&) = delete;
  WorldImpl& operator=(const WorldImpl&) = delete;

  // Registration, from the components' OnEnable / OnDisable.
  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c);
  void AddBody(Rigidbody& rb);
  void RemoveBody(Rigidbody& rb);
  void AddJoint(Joint& j);
  void RemoveJoint(Joint& j);

  // A setting the step reads changed on this component (its setters call this): the next
  // PollChanges looks at it. Components nobody changed are not looked at.
  void NoteChanged(ColliderProxy& p);
  void NoteChanged(BodyProxy& b);
  void NoteChanged(JointProxy& j);

  // Brings Bullet up to date with the components' structure (cheap when nothing changed).
  void Flush();
  void Step(float dt);

  // Settings.
  const PhysicsSettings& Settings() const { return settings_; }
  void SetSettings(const PhysicsSettings& s);
  void SetGravity(Vec3 g);
  bool LayersCollide(int a, int b) const;
  void SetLayerCollision(int a, int b, bool collide);
  void SetIgnored(Collider& a, Collider& b, bool ignore);
  bool IsIgnored(uint64_t a, uint64_t b) const;

  // Filtering shared by the broadphase, compound children, queries and the character.
  bool PairAllowed(const ColliderProxy& a, const ColliderProxy& b) const;
  bool ObjectsMayTouch(const btCollisionObject& a, const btCollisionObject& b) const;
  // The collider of a collision object (for compound bodies: child `index`), or null.
  static ColliderProxy* ColliderOf(const btCollisionObject* object, int index);
  static ColliderProxy* ColliderOfShape(const btCollisionShape* shape);
  // The collider behind a contact's side: the nearest tagged shape up the wrapper chain.
  static ColliderProxy* ColliderOfWrapper(const btCollisionObjectWrapper* wrapper);
  // Colliders an object holds (one, or a body's solids), for filters.
  static std::span<ColliderProxy* const> CollidersOf(const btCollisionObject& object);
  bool QueryAccepts(const ColliderProxy& c, LayerMask mask, QueryTriggers triggers) const;
  // What a character's capsule is blocked by.
  bool CharacterMayHit(const ColliderProxy& self, const ColliderProxy& other) const;

  // Queries (Queries.cpp).
  bool Raycast(Vec3 origin, Vec3 direction, RaycastHit* hit, float maxDistance, LayerMask mask, QueryTriggers triggers);
  bool RaycastCollider(ColliderProxy& c, Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance);
  int OverlapSphere(Vec3 center, float radius, std::vector<Collider*>& out, LayerMask mask, QueryTriggers triggers);
  struct SweepHit {
    bool hit = false;
    float fraction = 1;
    Vec3 normal{0, 0, 0};
    Vec3 point{0, 0, 0};  // world, on the surface hit
    ColliderProxy* collider = nullptr;
  };
  // Sweeps a character's capsule (centre positions, m) against what it may touch.
  SweepHit SweepCharacter(ColliderProxy& self, Vec3 from, Vec3 to);
  // For one move: gathers once what the capsule may touch within `reach` (m) of `center`
  // (world), which its push-out and sweeps inside that reach then scan instead of walking the
  // broadphase, until ForgetNearby. Nothing but the capsule may move in between.
  void GatherNearby(const ColliderProxy& self, Vec3 center, float reach);
  void ForgetNearby() {
    nearby_.self = nullptr;
    nearby_.terrainCount = 0;
  }
  // The leaves the move under way gathered, in the order a walk meets them.
  std::span<const btDbvtNode* const> NearbyLeaves() const { return nearby_.leaves; }
  // The cells of `terrain` (the shape of `object`) its own processAllTriangles visits for the
  // box lo..hi (its frame, m), as the move under way keeps them: `rows` rows of `columns` cells
  // from cell x0, j0 on, two triangles each, the first at `first` and each row `stride`
  // triangles after the one before. False where the move keeps none of them: the terrain must
  // be asked.
  struct HeldCells {
    const btConcaveShape* terrain = nullptr;
    TerrainTriangle* first = nullptr;
    int x0 = 0, j0 = 0;
    int rows = 0, columns = 0;
    size_t stride = 0;
  };
  bool HeldTerrainCells(const btCollisionObject& object, const btConcaveShape& terrain, const btVector3& lo,
                        const btVector3& hi, HeldCells& out);
  // The two triangles of the held cell `column`, `row` of `cells` (counted from x0, j0), taken
  // from the terrain the first time a query of the move reaches the cell.
  static TerrainTriangle* HeldCell(const HeldCells& cells, int column, int row);
  // Pushes a character's capsule centre out of what it overlaps.
  Vec3 RecoverCharacter(ColliderProxy& self, Vec3 center);
  void PlaceCharacter(ColliderProxy& self, Vec3 center);
  // Normal of the surface straight below `point` (a short ray), as the character's layer
  // sees it; zero when there is none.
  Vec3 SurfaceNormalBelow(const ColliderProxy& self, Vec3 point);

  // World-space placement of a collider's shape, as Bullet holds it.
  btTransform ShapeWorldTransform(const ColliderProxy& c) const;
  Bounds ColliderBounds(const ColliderProxy& c) const;
  // Nearest point of a body's colliders to `p` (world); the centre of mass without any.
  Vec3 NearestPointOfBody(const BodyProxy& b, Vec3 p) const;

  // Body helpers for Rigidbody.
  // Places a parked body's Bullet pose at its Transform, velocities at rest, for whatever
  // reads it next (a getter, a joint being built or measured); others are left as they are.
  static void Reach(BodyProxy& b);
  // A move was asked of a parked body: it goes back into Bullet's world before the next step.
  void NoteParkedMove(BodyProxy& b);
  void TeleportBody(BodyProxy& b, Vec3 pos, Quat rot);
  // Bullet's side of a teleport alone, for the pass before the step: the write-back after it
  // takes the Transform's pose for every body.
  void PlaceBody(BodyProxy& b, Vec3 pos, Quat rot);
  // Takes up a switch of the component's isKinematic now rather than at the next step.
  void TakeKind(BodyProxy& b);
  btTransform ObjectPoseOfBody(const BodyProxy& b) const;  // the body's object pose (m, world)

  // Joint helpers for HingeJoint and ConeTwistJoint.
  void ApplyDrives(JointProxy& j);
  void ApplyConeLimits(JointProxy& j);
  float JointAngle(const JointProxy& j) const;     // degrees
  float JointVelocity(const JointProxy& j) const;  // degrees per second

  int64_t StepCount() const { return steps_; }
  PhysicsStats Stats() const;
  Engine& GetEngine() { return engine_; }

 private:
  // Structure (WorldImpl.cpp).
  BodyProxy* FindBodyFor(const ColliderProxy& p) const;
  void Reattach(ColliderProxy& p);
  void Detach(ColliderProxy& p);
  void TakeShapeSettings(ColliderProxy& p);
  void BuildShapeIfNeeded(ColliderProxy& p, const ShapeSettings& wanted);
  void BuildOwnObject(ColliderProxy& p);
  void RemoveOwnObject(ColliderProxy& p);
  void TakeBodyOut(BodyProxy& b);

  // Bodies (Bodies.cpp).
  void RebuildBody(BodyProxy& b);
  void GatherBodyColliders(BodyProxy& b);
  bool UpdateCenterOfMass(BodyProxy& b);
  btCollisionShape& AssembleBodyShape(BodyProxy& b);
  BodySettings ReadBodySettings(const BodyProxy& b, const btCollisionShape& shape) const;
  void BuildRigidBody(BodyProxy& b, btCollisionShape& shape, const BodySettings& s);
  void RequeueBodyTriggers(BodyProxy& b);
  // Whether nothing of the body's own can touch or find anything: kinematic, no solid
  // colliders, no triggers, no move asked (joints are the parking pass's to look at).
  static bool KeepsToItself(const BodyProxy& b);
  // Takes bodies out of Bullet's world or puts them back as their parts and joints now say.
  void UpdateParking();
  void Park(BodyProxy& b);
  void Unpark(BodyProxy& b);
  void RebuildJointsOf(const BodyProxy& b);
  void RemoveJointConstraint(JointProxy& j);
  void BuildJoint(JointProxy& j);
  void Refilter(ColliderProxy& p);
  void RefilterAll();
  btTransform OwnObjectPose(const ColliderProxy& p) const;
  // The same for a body-less collider whose object stands at `pos`, `rot` (m, world).
  static btTransform OwnObjectPose(const ColliderProxy& p, Vec3 pos, Quat rot);
  void StartMoving(ColliderProxy& p);
  void PlaceBodyTriggers(BodyProxy& b);
  int CollisionFlagsFor(const ColliderProxy& p) const;

  // Each step (Step.cpp).
  void PollChanges();
  void PollCollider(ColliderProxy& p, bool rescaled);
  void PollBody(BodyProxy& b);
  void PollJoint(JointProxy& j);
  // The colliders the step looks at by their part, taken again from colliders_ when
  // attachments or the set of colliders changed.
  void SortColliderRoles();
  void SyncBeforeStep(float dt);
  void PlaceDynamicBody(BodyProxy& b, bool carry, bool anyMoved);
  void CarryWith(BodyProxy& b, const BodyProxy& carrier);
  void SyncAfterStep();

  // Events (Events.cpp).
  void CollectAndDeliverEvents();
  void ForgetPairsOf(uint64_t colliderId);

  Engine& engine_;
  PhysicsSettings settings_;
  std::vector<uint32_t> layerMasks_;  // settings_.layerCollisionMasks as bits, 32 entries

  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::unique_ptr<btOverlapFilterCallback> filter_;

  std::vector<std::unique_ptr<ColliderProxy>> colliders_;  // in order of registration
  std::vector<std::unique_ptr<BodyProxy>> bodies_;
  std::vector<std::unique_ptr<JointProxy>> joints_;
  uint64_t registrations_ = 0;  // components that entered the world, for their `order`
  // Components whose setters changed what the step reads, in no order until polled.
  std::vector<ColliderProxy*> changedColliders_;
  std::vector<BodyProxy*> changedBodies_;
  std::vector<JointProxy*> changedJoints_;
  bool jointsWaiting_ = false;  // some joint waits for its bodies: Flush tries again each step
  bool parkingStale_ = false;   // a body was built, or a joint built or removed, since the last parking pass
  // Built hinges whose motor spins freely, in the order of joints_: the pass before the step
  // engages or frees each of them. Taken again from joints_ when one joins or leaves.
  std::vector<JointProxy*> freeSpinJoints_;
  bool freeSpinStale_ = false;
  void NoteFreeSpin(JointProxy& j);
  // Colliders by their part in the step, each in the order of colliders_.
  struct Loose {
    const Transform* transform;  // first, so that a collider nobody moved costs one load
    ColliderProxy* proxy;
  };
  struct LayerWatch {
    const int* layer;  // the object's layer field
    int seen;          // as it was at the last look
    ColliderProxy* proxy;
  };
  std::vector<Loose> loose_;                    // without a body: follow their Transforms
  std::vector<ColliderProxy*> childColliders_;  // on a body, from an object below the body's
  std::vector<ColliderProxy*> polledShapes_;  // characters and terrains: fields without setters
  std::vector<LayerWatch> layers_;            // every collider
  bool rolesStale_ = true;
  std::vector<ColliderProxy*> pollColliders_;  // this step's, sorted by `order`
  std::vector<std::pair<uint64_t, uint64_t>> ignored_;  // sorted (smaller id first)
  bool dirty_ = false;
  bool attachDirty_ = false;
  int64_t steps_ = 0;
  int64_t bodyRebuilds_ = 0, shapeBuilds_ = 0;
  std::vector<BodyProxy*> writeOrder_;  // bodies in the world, parents before children
  bool writeOrderStale_ = true;         // set when a body enters or leaves the world
  uint64_t parentClockSeen_ = ~uint64_t{0};  // Transform::ParentClock() when depths were taken
  // Transform::ScaleClock() and ParentClock() at the last PollChanges.
  uint64_t scaleClockPolled_ = ~uint64_t{0}, parentClockPolled_ = ~uint64_t{0};
  SiblingFrames frames_;
  // Transform clock ticks just before and just after the last write-back. What carries a
  // later stamp than `afterWrite_` was moved by game code since; a later one than
  // `beforeWrite_` moved with the write-back too (an object under a dynamic body).
  uint64_t beforeWrite_ = 0, afterWrite_ = 0;

 public:
  // Touching pairs between steps (Events.cpp).
  struct PairKey {
    uint64_t lo = 0, hi = 0;  // collider ids, lo < hi
    bool trigger = false;
    friend bool operator==(const PairKey&, const PairKey&) = default;
    friend auto operator<=>(const PairKey&, const PairKey&) = default;
  };
  struct Touch {
    PairKey key;
    const btPersistentManifold* manifold = nullptr;
    ColliderProxy* lo = nullptr;
    ColliderProxy* hi = nullptr;
    bool loIsBody0 = true;
    int order = 0;
  };
  struct Known {
    PairKey key;
    Handle lo, hi;          // the colliders
    Handle loBody, hiBody;  // their bodies' components, if any
  };
  enum class EventKind { TriggerEnter, TriggerExit, CollisionEnter, CollisionExit };
  struct Event {
    EventKind kind;
    Known pair;
    size_t contactStart = 0, contactCount = 0;  // contacts as seen by `lo`
    Vec3 relativeVelocity{0, 0, 0};             // hi minus lo (m/s)
    Vec3 impulse{0, 0, 0};                      // applied to lo (N·s)
  };

 private:
  void Deliver(const Event& e);
  static void DeliverToObject(GameObject* object, EventKind kind, Collider& other, const Collision* collision);

  std::vector<Touch> touches_;
  // The last sort of the touches: their pairs as they came, and the order that sorted them.
  void SortTouches();
  std::vector<PairKey> sortedFrom_;
  std::vector<uint32_t> sortOrder_;
  std::vector<Touch> sortedTouches_;
  std::vector<Known> known_, nextKnown_;
  std::vector<Event> events_;
  std::vector<ContactPoint> contacts_, flipped_;
  std::vector<ColliderProxy*> overlapScratch_;

  // Broadphase walks for queries, with a stack kept here so that queries do not allocate
  // (Queries.cpp). `visit` receives each proxy whose box the ray, swept box or box meets.
  void WalkRay(const btVector3& from, const btVector3& to, const btVector3& boxMin, const btVector3& boxMax,
               btDbvt::ICollide& visit);
  void WalkBox(const btVector3& lo, const btVector3& hi, btDbvt::ICollide& visit);
  // `penetrationsOnly`: the callback counts only points of overlap, so nothing clearly apart is tested.
  void ContactTest(btCollisionObject& probe, btCollisionWorld::ContactResultCallback& cb, bool penetrationsOnly = false);
  void RayTest(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& cb);
  btAlignedObjectArray<const btDbvtNode*> queryStack_;
  struct Nearby {
    const ColliderProxy* self = nullptr;  // whose move gathered them; null when none is under way
    btVector3 lo{0, 0, 0}, hi{0, 0, 0};   // the box gathered (world, m)
    std::vector<const btDbvtNode*> leaves;  // in the order a walk of the broadphase meets them
    // The triangles of the terrains the move's queries met: room for each terrain's cells under
    // the whole gathered box, row by row, each cell taken the first time a query reaches it.
    struct Terrain {
      const btCollisionObject* object = nullptr;
      int x0 = 0, x1 = 0, j0 = 0, j1 = 0;  // cells held: x0 <= x < x1, j0 <= j < j1
      size_t first = 0;                    // its first triangle
      bool held = false;                   // false: each query asks the terrain itself
    };
    static constexpr int kMostTerrains = 4;
    static constexpr size_t kMostTriangles = 1024;
    std::vector<TerrainTriangle> triangles;  // kMostTriangles, made once
    size_t trianglesUsed = 0;                 // by the move under way
    Terrain terrains[kMostTerrains];
    int terrainCount = 0;
  };
  Nearby nearby_;
  // Whether `self`'s move gathered the leaves around the box lo..hi (world, m).
  bool Gathered(const btCollisionObject& self, const btVector3& lo, const btVector3& hi) const;
  // Calls `visit` with each gathered leaf whose box the swept box meets, as WalkRay would, or
  // (from == to) that meets the box from + boxMin .. from + boxMax, as WalkBox would.
  void ScanNearby(const btVector3& from, const btVector3& to, const btVector3& boxMin, const btVector3& boxMax,
                  btDbvt::ICollide& visit) const;
  std::vector<FieldTops> fieldTops_;
  // Whether the ray from..to (world, m) passes above every triangle of the height field `object`
  // holds, with room to spare; false when that cannot be shown.
  bool RayClearsField(const btCollisionObject& object, const btVector3& from, const btVector3& to);
};

}  // namespace rt::phys
