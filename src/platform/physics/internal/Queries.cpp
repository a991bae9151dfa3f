// Ray casts, sphere overlaps and the character mover's sweeps, filtered by layers, triggers
// and ignore pairs the same way the simulation is.

#include "platform/physics/internal/WorldImpl.h"

#include "platform/physics/internal/Broadphase.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace rt::phys {

namespace {

// A ray of infinite length is cast this far (m).
constexpr float kLongestRay = 1e5f;

// The collider index a query hit names: compound children come as the "triangle" index.
ColliderProxy* HitCollider(const btCollisionObject* object, const btCollisionWorld::LocalShapeInfo* info,
                           int* triangle) {
  int child = -1;
  if (info) {
    if (object->getUserIndex() == kBodyObject)
      child = info->m_triangleIndex;
    else if (triangle)
      *triangle = info->m_triangleIndex;
  }
  return WorldImpl::ColliderOf(object, child);
}

class RayCallback final : public btCollisionWorld::ClosestRayResultCallback {
 public:
  RayCallback(const btVector3& from, const btVector3& to, const WorldImpl& world, LayerMask mask,
              QueryTriggers triggers)
      : ClosestRayResultCallback(from, to), world_(world), mask_(mask), triggers_(triggers) {
    m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    for (const ColliderProxy* c :
         WorldImpl::CollidersOf(*static_cast<const btCollisionObject*>(proxy->m_clientObject))) {
      if (world_.QueryAccepts(*c, mask_, triggers_)) return true;
    }
    return false;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
    int triangle = -1;
    ColliderProxy* c = HitCollider(result.m_collisionObject, result.m_localShapeInfo, &triangle);
    if (!c || !world_.QueryAccepts(*c, mask_, triggers_)) return m_closestHitFraction;
    collider = c;
    triangleIndex = triangle;
    return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
  }
  ColliderProxy* collider = nullptr;
  int triangleIndex = -1;

 private:
  const WorldImpl& world_;
  LayerMask mask_;
  QueryTriggers triggers_;
};

void FillHit(RaycastHit& hit, const btCollisionWorld::ClosestRayResultCallback& cb, const ColliderProxy& c,
             float length, int triangle) {
  hit.point = ToRt(cb.m_hitPointWorld);
  hit.normal = Normalized(ToRt(cb.m_hitNormalWorld));
  hit.distance = cb.m_closestHitFraction * length;
  hit.collider = c.collider;
  hit.rigidbody = c.body ? c.body->rb : nullptr;
  hit.triangleIndex = triangle;
}

// Calls `fn` with each broadphase proxy a walk reaches.
template <class Fn>
class LeafCall final : public btDbvt::ICollide {
 public:
  explicit LeafCall(Fn fn) : fn_(fn) {}
  void Process(const btDbvtNode* leaf) override { fn_(static_cast<btBroadphaseProxy*>(leaf->data)); }

 private:
  Fn fn_;
};

// Contact points of a query object, handed to a ContactResultCallback with the two sides in
// the order of the manifold (the normal points from side 1 to side 0).
class QueryResult final : public btManifoldResult {
 public:
  QueryResult(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
              btCollisionWorld::ContactResultCallback& cb)
      : btManifoldResult(a, b), cb_(cb) {}
  void addContactPoint(const btVector3& normalOnBInWorld, const btVector3& pointInWorld, btScalar depth) override {
    const bool swapped = m_manifoldPtr && m_manifoldPtr->getBody0() != m_body0Wrap->getCollisionObject();
    btManifoldPoint point(btVector3(0, 0, 0), btVector3(0, 0, 0), normalOnBInWorld, depth);
    point.m_positionWorldOnA = pointInWorld + normalOnBInWorld * depth;
    point.m_positionWorldOnB = pointInWorld;
    cb_.addSingleResult(point, swapped ? m_body1Wrap : m_body0Wrap, -1, -1, swapped ? m_body0Wrap : m_body1Wrap, -1,
                        -1);
  }

 private:
  btCollisionWorld::ContactResultCallback& cb_;
};

}  // namespace

namespace {

// Points and segments in the level plane (x, z; m).
struct Flat {
  float x, z;
};

// Which side of the line a -> b the point p lies on (+ left, - right, 0 on it).
float Side(Flat a, Flat b, Flat p) { return (b.x - a.x) * (p.z - a.z) - (b.z - a.z) * (p.x - a.x); }

float DistanceToSegment(Flat p, Flat a, Flat b) {
  const float ex = b.x - a.x, ez = b.z - a.z;
  const float length2 = ex * ex + ez * ez;
  const float t = length2 > 0 ? std::clamp(((p.x - a.x) * ex + (p.z - a.z) * ez) / length2, 0.0f, 1.0f) : 0.0f;
  const float dx = a.x + ex * t - p.x, dz = a.z + ez * t - p.z;
  return std::sqrt(dx * dx + dz * dz);
}

bool Inside(Flat p, const Flat (&t)[3]) {
  const float s0 = Side(t[0], t[1], p), s1 = Side(t[1], t[2], p), s2 = Side(t[2], t[0], p);
  return (s0 > 0 && s1 > 0 && s2 > 0) || (s0 < 0 && s1 < 0 && s2 < 0);
}

bool Cross(Flat a, Flat b, Flat c, Flat d) {
  const float s1 = Side(a, b, c), s2 = Side(a, b, d), s3 = Side(c, d, a), s4 = Side(c, d, b);
  return ((s1 > 0 && s2 < 0) || (s1 < 0 && s2 > 0)) && ((s3 > 0 && s4 < 0) || (s3 < 0 && s4 > 0));
}

// Whether the segment a -> b (a point when a == b) in the level plane comes within `reach`
// (m) of the triangle t: whether the least of the distances from its ends to the edges and
// from the corners to it is no more than the reach, or they meet. It stops at the first
// distance near enough, which decides the least one's test as well.
bool WithinReach(Flat a, Flat b, const Flat (&t)[3], float reach) {
  // A point (a capsule going straight up or down) meets no edge and is as far from each as
  // its one end: the same distances, each taken once.
  if (a.x == b.x && a.z == b.z) {
    if (Inside(a, t)) return 0 <= reach;
    for (int i = 0; i < 3; ++i) {
      if (DistanceToSegment(a, t[i], t[(i + 1) % 3]) <= reach || DistanceToSegment(t[i], a, a) <= reach) return true;
    }
    return false;
  }
  if (Inside(a, t) || Inside(b, t)) return 0 <= reach;
  for (int i = 0; i < 3; ++i) {
    if (Cross(a, b, t[i], t[(i + 1) % 3])) return 0 <= reach;
  }
  for (int i = 0; i < 3; ++i) {
    const Flat& e0 = t[i];
    const Flat& e1 = t[(i + 1) % 3];
    if (DistanceToSegment(a, e0, e1) <= reach || DistanceToSegment(b, e0, e1) <= reach ||
        DistanceToSegment(e0, a, b) <= reach)
      return true;
  }
  return false;
}

// Bullet's cast of a convex shape against a concave one, reporting to a convex-result callback
// as its own does.
class TerrainCastCallback final : public btTriangleConvexcastCallback {
 public:
  TerrainCastCallback(const btConvexShape* shape, const btTransform& from, const btTransform& to,
                      btCollisionWorld::ConvexResultCallback& result, const btCollisionObject* object,
                      const btConcaveShape& terrain, const btTransform& terrainToWorld)
      : btTriangleConvexcastCallback(shape, from, to, terrainToWorld, terrain.getMargin()),
        result_(result),
        object_(object) {}
  btScalar reportHit(const btVector3& normal, const btVector3& point, btScalar fraction, int part,
                     int triangle) override {
    btCollisionWorld::LocalShapeInfo info;
    info.m_shapePart = part;
    info.m_triangleIndex = triangle;
    if (fraction > result_.m_closestHitFraction) return fraction;
    btCollisionWorld::LocalConvexResult hit(object_, &info, normal, point, fraction);
    return result_.addSingleResult(hit, true);
  }

 private:
  btCollisionWorld::ConvexResultCallback& result_;
  const btCollisionObject* object_;
};

// An upright capsule's axis on its way, for testing a triangle's plane: the ends of the axis
// where the capsule starts and where it ends (world, m), and the distance (m) from a plane
// past which no part of the capsule comes near enough to a triangle in it to count. A
// clearance of 0 tests no planes.
struct AxisWay {
  btVector3 ends[4];
  float clearance = 0;
};

AxisWay UprightAxisWay(const btVector3& from, const btVector3& to, float halfHeight, float clearance) {
  const btVector3 up(0, halfHeight, 0);
  return {{from - up, from + up, to - up, to + up}, clearance};
}

// The unit normal of the triangle t's plane; false for a sliver, which has none.
bool PlaneNormal(const btVector3 (&t)[3], btVector3& n) {
  n = (t[1] - t[0]).cross(t[2] - t[0]);
  const float length = n.length();
  if (!(length > 1e-12f)) return false;
  n /= length;
  return true;
}

// Whether the capsule stays on one side of the plane through `corner` with the unit normal n,
// farther off than the clearance all along its way: the distance of a point moving straight
// changes linearly, so the ends of its axis at both ends of the way bound it.
bool ClearOfPlane(const btVector3& corner, const btVector3& n, const AxisWay& way) {
  float lowest = std::numeric_limits<float>::infinity(), highest = -lowest;
  for (const btVector3& p : way.ends) {
    const float d = n.dot(p - corner);
    lowest = std::min(lowest, d);
    highest = std::max(highest, d);
  }
  return lowest > way.clearance || highest < -way.clearance;
}

// The same for the triangle t's own plane (never clear of a sliver's).
bool ClearOfPlane(const btVector3 (&t)[3], const AxisWay& way) {
  btVector3 n;
  return PlaneNormal(t, n) && ClearOfPlane(t[0], n, way);
}

// What a height field keeps to itself but its cell ranges are made of, read through the one
// door C++ leaves open to a class's protected members.
struct HeightField : btHeightfieldTerrainShape {
  static const btVector3& Origin(const btHeightfieldTerrainShape& s) { return s.*(&HeightField::m_localOrigin); }
  static const btVector3& GridLo(const btHeightfieldTerrainShape& s) { return s.*(&HeightField::m_localAabbMin); }
  static const btVector3& GridHi(const btHeightfieldTerrainShape& s) { return s.*(&HeightField::m_localAabbMax); }
  static const btVector3& Scaling(const btHeightfieldTerrainShape& s) { return s.*(&HeightField::m_localScaling); }
  static int Width(const btHeightfieldTerrainShape& s) { return s.*(&HeightField::m_heightStickWidth); }
  static int Length(const btHeightfieldTerrainShape& s) { return s.*(&HeightField::m_heightStickLength); }
  // Where the field puts its grid line `i` across x, and along z (its frame, m): as its
  // corners are placed.
  static float LineX(const btHeightfieldTerrainShape& s, int i) {
    return ((-(s.*(&HeightField::m_width)) / btScalar(2.0)) + static_cast<btScalar>(i)) *
           Scaling(s).x();
  }
  static float LineZ(const btHeightfieldTerrainShape& s, int i) {
    return ((-(s.*(&HeightField::m_length)) / btScalar(2.0)) + static_cast<btScalar>(i)) *
           Scaling(s).z();
  }
  // The heights as stored, row by row along x, when they are floats; null otherwise.
  static const float* Floats(const btHeightfieldTerrainShape& s) {
    return s.*(&HeightField::m_heightDataType) == PHY_FLOAT ? s.*(&HeightField::m_heightfieldDataFloat) : nullptr;
  }
  // Split as a field is by default: every cell along the same diagonal, corners wound as they
  // come. Only such a field's cells are taken by the move.
  static bool PlainSplit(const btHeightfieldTerrainShape& s) {
    return !(s.*(&HeightField::m_flipQuadEdges)) && !(s.*(&HeightField::m_useDiamondSubdivision)) &&
           !(s.*(&HeightField::m_useZigzagSubdivision)) && !(s.*(&HeightField::m_flipTriangleWinding));
  }
};

// A triangle callback that can also take a triangle the move keeps, with its corners in the
// world and its plane already worked out: handed over as processTriangle would be otherwise.
class KeptTriangleCallback : public btTriangleCallback {
 public:
  virtual void processKept(btVector3* corners, const TerrainTriangle& t) = 0;
};

// Hands on only the triangles an upright capsule can reach on its way: those whose shadow on
// the level plane comes within `reach` of the path its axis's shadow takes (a point for a
// capsule standing still), and, given a way with a clearance, whose plane it comes within
// that clearance of. The others would each be cast or tested against, a convex query of its
// own, only to be missed; what is found, and in what order the rest are tried, stays the same.
class ReachableTriangles final : public btTriangleCallback {
 public:
  // `kept`, when given, is `next` taking the triangles the move keeps with what it worked out.
  ReachableTriangles(btTriangleCallback& next, const btTransform& terrainToWorld, Flat from, Flat to, float reach,
                     const AxisWay& way, KeptTriangleCallback* kept = nullptr)
      : next_(next), kept_(kept), toWorld_(terrainToWorld), from_(from), to_(to), reach_(reach), way_(way) {
    // The boxes' test leaves a millimetre to the exact one, so that it never drops a triangle
    // the exact one would keep.
    const float grow = reach + 1e-3f;
    lo_ = {std::min(from.x, to.x) - grow, std::min(from.z, to.z) - grow};
    hi_ = {std::max(from.x, to.x) + grow, std::max(from.z, to.z) + grow};
    // A terrain that is not turned is only moved: the boxes can be compared in its own frame,
    // before its corners are carried into the world, with another millimetre for the rounding
    // of that move.
    shifted_ = terrainToWorld.getBasis() == btMatrix3x3::getIdentity();
    const btVector3& o = terrainToWorld.getOrigin();
    localLo_ = {lo_.x - o.x() - 1e-3f, lo_.z - o.z() - 1e-3f};
    localHi_ = {hi_.x - o.x() + 1e-3f, hi_.z - o.z() + 1e-3f};
  }
  void processTriangle(btVector3* triangle, int part, int index) override {
    if (shifted_ && (std::max({triangle[0].x(), triangle[1].x(), triangle[2].x()}) < localLo_.x ||
                     std::min({triangle[0].x(), triangle[1].x(), triangle[2].x()}) > localHi_.x ||
                     std::max({triangle[0].z(), triangle[1].z(), triangle[2].z()}) < localLo_.z ||
                     std::min({triangle[0].z(), triangle[1].z(), triangle[2].z()}) > localHi_.z))
      return;
    // Only tested here, never handed on: a terrain only moved is carried by its shift alone,
    // which comes to the same corners (a zero's sign aside, which no test below sees).
    btVector3 world[3];
    Flat shadow[3];
    for (int i = 0; i < 3; ++i) {
      world[i] = shifted_ ? triangle[i] + toWorld_.getOrigin() : toWorld_ * triangle[i];
      shadow[i] = {world[i].x(), world[i].z()};
    }
    // The shadow's box apart from the path's box by more than the reach: the shadow is too.
    if (std::max({shadow[0].x, shadow[1].x, shadow[2].x}) < lo_.x ||
        std::min({shadow[0].x, shadow[1].x, shadow[2].x}) > hi_.x ||
        std::max({shadow[0].z, shadow[1].z, shadow[2].z}) < lo_.z ||
        std::min({shadow[0].z, shadow[1].z, shadow[2].z}) > hi_.z)
      return;
    if (way_.clearance > 0 && ClearOfPlane(world, way_)) return;
    if (!WithinReach(from_, to_, shadow, reach_)) return;
    next_.processTriangle(triangle, part, index);
  }
  // Whether any triangle of the height field's column x of cells, or of its row j, could pass
  // the first test of its corners below, from the grid lines alone (with a tenth of a
  // millimetre to spare for their rounding): a cell out of either is left untaken.
  bool MayReachColumn(const btHeightfieldTerrainShape& field, int x) const {
    const float x0 = HeightField::LineX(field, x), x1 = HeightField::LineX(field, x + 1);
    return !shifted_ || !(std::max(x0, x1) + kLineSpare < localLo_.x || std::min(x0, x1) - kLineSpare > localHi_.x);
  }
  bool MayReachRow(const btHeightfieldTerrainShape& field, int j) const {
    const float z0 = HeightField::LineZ(field, j), z1 = HeightField::LineZ(field, j + 1);
    return !shifted_ || !(std::max(z0, z1) + kLineSpare < localLo_.z || std::min(z0, z1) - kLineSpare > localHi_.z);
  }
  // The same tests of a triangle a move keeps, on what it worked out of it before. Both
  // boxes' tests only spare the exact ones work and never drop what those would keep, so one
  // already worked out needs only the shadow's.
  void Offer(TerrainTriangle& t) {
    if (!t.prepared) {
      if (shifted_ && (std::max({t.corners[0].x(), t.corners[1].x(), t.corners[2].x()}) < localLo_.x ||
                       std::min({t.corners[0].x(), t.corners[1].x(), t.corners[2].x()}) > localHi_.x ||
                       std::max({t.corners[0].z(), t.corners[1].z(), t.corners[2].z()}) < localLo_.z ||
                       std::min({t.corners[0].z(), t.corners[1].z(), t.corners[2].z()}) > localHi_.z))
        return;
      PrepareTriangle(t, toWorld_, shifted_);
    }
    if (t.hi[0] < lo_.x || t.lo[0] > hi_.x || t.hi[1] < lo_.z || t.lo[1] > hi_.z) return;
    if (way_.clearance > 0 && t.planar && ClearOfPlane(t.world[0], t.normal, way_)) return;
    const Flat shadow[3] = {{t.world[0].x(), t.world[0].z()}, {t.world[1].x(), t.world[1].z()},
                            {t.world[2].x(), t.world[2].z()}};
    if (!WithinReach(from_, to_, shadow, reach_)) return;
    btVector3 corners[3] = {t.corners[0], t.corners[1], t.corners[2]};
    if (kept_)
      kept_->processKept(corners, t);
    else
      next_.processTriangle(corners, t.part, t.index);
  }

 private:
  btTriangleCallback& next_;
  KeptTriangleCallback* kept_;
  const btTransform& toWorld_;
  Flat from_, to_;
  float reach_;
  const AxisWay& way_;
  Flat lo_{0, 0}, hi_{0, 0};
  bool shifted_ = false;
  Flat localLo_{0, 0}, localHi_{0, 0};
  static constexpr float kLineSpare = 1e-4f;  // m
};

// Hands `reachable` the triangles of a terrain its own processAllTriangles would for the box
// lo..hi (its frame, m), in the same order: from what the move under way keeps of it where it
// can, with the same test of each triangle's heights against the box's.
void OfferTerrain(WorldImpl& world, const btCollisionObject& object, const btConcaveShape& terrain,
                  ReachableTriangles& reachable, const btVector3& lo, const btVector3& hi) {
  WorldImpl::HeldCells cells;
  if (!world.HeldTerrainCells(object, terrain, lo, hi, cells)) {
    terrain.processAllTriangles(&reachable, lo, hi);
    return;
  }
  const btHeightfieldTerrainShape::Range up(lo.y(), hi.y());
  const auto& field = static_cast<const btHeightfieldTerrainShape&>(terrain);
  for (int j = 0; j < cells.rows; ++j) {
    if (!reachable.MayReachRow(field, cells.j0 + j)) continue;
    for (int x = 0; x < cells.columns; ++x) {
      if (!reachable.MayReachColumn(field, cells.x0 + x)) continue;
      TerrainTriangle* t = WorldImpl::HeldCell(cells, x, j);
      for (int k = 0; k < 2; ++k) {
        if (btHeightfieldTerrainShape::Range(t[k].upLo, t[k].upHi).overlaps(up)) reachable.Offer(t[k]);
      }
    }
  }
}

// A terrain as a contact test of an upright capsule standing at `at` sees it: the same shape,
// margin and collider, handing on only the triangles within `reach` of the capsule's axis
// (and, given a clearance, near enough to the capsule's axis `way`).
class ReachableTerrain final : public btConcaveShape {
 public:
  ReachableTerrain(WorldImpl& world, const btCollisionObject& object, const btConcaveShape& terrain,
                   const btTransform& terrainToWorld, Flat at, float reach, const AxisWay& way)
      : world_(world), object_(object), terrain_(terrain), toWorld_(terrainToWorld), at_(at), reach_(reach), way_(way) {
    m_shapeType = terrain.getShapeType();
    m_collisionMargin = terrain.getMargin();
    setUserIndex(terrain.getUserIndex());
    setUserPointer(terrain.getUserPointer());
  }
  void processAllTriangles(btTriangleCallback* callback, const btVector3& lo, const btVector3& hi) const override {
    ReachableTriangles reachable(*callback, toWorld_, at_, at_, reach_, way_);
    OfferTerrain(world_, object_, terrain_, reachable, lo, hi);
  }
  void getAabb(const btTransform& t, btVector3& lo, btVector3& hi) const override { terrain_.getAabb(t, lo, hi); }
  void setLocalScaling(const btVector3&) override {}
  const btVector3& getLocalScaling() const override { return terrain_.getLocalScaling(); }
  void calculateLocalInertia(btScalar, btVector3& inertia) const override { inertia.setZero(); }
  const char* getName() const override { return "ReachableTerrain"; }

 private:
  WorldImpl& world_;
  const btCollisionObject& object_;
  const btConcaveShape& terrain_;
  const btTransform& toWorld_;
  Flat at_;
  float reach_;
  const AxisWay& way_;
};

// What a ball of `radius` (m) falling straight down by at most `fall` (m) from `centre` first
// touches on the triangle t (world): the depth it falls to (m) and the triangle's point it
// touches. `overlaps` is set when the ball already overlaps the triangle, where a fall has
// no first touch to find. `cross` is (t[1] - t[0]) x (t[2] - t[0]), and `unit`, when given,
// that normalized, as the move worked it out before.
struct Touch {
  float depth = -1;  // m; negative when the ball falls past the triangle
  btVector3 point{0, 0, 0};
  bool overlaps = false;
};

Touch FallOntoTriangle(const btVector3& centre, float radius, float fall, const btVector3 (&t)[3],
                       const btVector3& cross, const btVector3* unit) {
  Touch touch;
  const float r2 = radius * radius;
  auto consider = [&](float depth, const btVector3& point) {
    if (depth >= 0 && depth <= fall && (touch.depth < 0 || depth < touch.depth)) {
      touch.depth = depth;
      touch.point = point;
    }
  };
  // The face: the ball's lowest point in the face's direction meets its plane inside it.
  btVector3 n = cross;
  if (n.length2() > 1e-12f) {
    if (unit)
      n = *unit;
    else
      n.normalize();
    if (n.y() < 0) n = -n;
    const float height = n.dot(centre - t[0]);
    const btVector3 e0 = t[1] - t[0], e1 = t[2] - t[1], e2 = t[0] - t[2];
    auto inside = [&](const btVector3& q) {
      const float s0 = n.dot(e0.cross(q - t[0])), s1 = n.dot(e1.cross(q - t[1])), s2 = n.dot(e2.cross(q - t[2]));
      return (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
    };
    if (std::abs(height) < radius && inside(centre - n * height)) {
      touch.overlaps = true;
      return touch;
    }
    if (n.y() > 1e-6f && height >= radius) {
      const float depth = (height - radius) / n.y();
      const btVector3 q = centre - btVector3(0, depth, 0) - n * radius;
      if (inside(q)) consider(depth, q);
    }
  }
  // The edges: the falling centre comes within the radius of the edge's line over the edge.
  for (int i = 0; i < 3; ++i) {
    const btVector3& a = t[i];
    const btVector3 e = t[(i + 1) % 3] - a;
    const float e2 = e.length2();
    if (!(e2 > 1e-12f)) continue;
    const btVector3 w0 = centre - a;
    const btVector3 u = w0 - e * (w0.dot(e) / e2);
    const btVector3 v = btVector3(0, -1, 0) - e * (-e.y() / e2);
    const float uu = u.length2();
    if (uu < r2) {
      const float s = w0.dot(e) / e2;
      if (s >= 0 && s <= 1) {
        touch.overlaps = true;
        return touch;
      }
      continue;
    }
    const float vv = v.length2(), uv = u.dot(v);
    if (!(vv > 1e-12f)) continue;
    const float disc = uv * uv - vv * (uu - r2);
    if (disc < 0) continue;
    const float depth = (-uv - std::sqrt(disc)) / vv;
    const float s = (w0 - btVector3(0, depth, 0)).dot(e) / e2;
    if (s >= 0 && s <= 1) consider(depth, a + e * s);
  }
  // The corners.
  for (const btVector3& corner : t) {
    const float dx = centre.x() - corner.x(), dz = centre.z() - corner.z();
    const float h2 = dx * dx + dz * dz;
    if (h2 > r2) continue;
    const float above = centre.y() - corner.y(), reach = std::sqrt(r2 - h2);
    if (std::abs(above) < reach) {
      touch.overlaps = true;
      return touch;
    }
    consider(above - reach, corner);
  }
  return touch;
}

// Whether no point of the triangle t (world) within `radius` of the vertical line through
// `ball` lies above `ball`: the whole triangle is below it, or its plane is, all round that
// line. `cross` is (t[1] - t[0]) x (t[2] - t[0]).
bool BelowAllRound(const btVector3 (&t)[3], const btVector3& cross, const btVector3& ball, float radius) {
  if (t[0].y() <= ball.y() && t[1].y() <= ball.y() && t[2].y() <= ball.y()) return true;
  btVector3 n = cross;
  if (n.y() < 0) n = -n;
  if (!(n.y() > 1e-6f * n.length())) return false;
  const float atAxis = t[0].y() - (n.x() * (ball.x() - t[0].x()) + n.z() * (ball.z() - t[0].z())) / n.y();
  const float rise = radius * std::sqrt(n.x() * n.x() + n.z() * n.z()) / n.y();
  return atAxis + rise <= ball.y();
}

// An upright capsule falling straight down onto a terrain's triangles: wherever no part of
// the triangle within reach of its axis rises above the centre of its lower end, only that
// end's ball can touch it first, and the touch is found exactly by a few roots instead of an
// iterated convex cast. Other triangles, and those the ball already overlaps, go on to the
// convex cast as before.
class FallingCapsule final : public KeptTriangleCallback {
 public:
  FallingCapsule(btTriangleConvexcastCallback& cast, TerrainCastCallback& report, const btTransform& terrainToWorld,
                 const btVector3& lowBall, float radius, float fall)
      : cast_(cast), report_(report), toWorld_(terrainToWorld), lowBall_(lowBall), radius_(radius), fall_(fall) {
    if (terrainToWorld.getBasis() == btMatrix3x3::getIdentity()) {
      for (int axis = 0; axis < 3; ++axis) zeroShift_[axis] = terrainToWorld.getOrigin()[axis] == 0;
    }
  }
  void processTriangle(btVector3* triangle, int part, int index) override {
    btVector3 world[3];
    for (int i = 0; i < 3; ++i) world[i] = toWorld_ * triangle[i];
    Fall(triangle, world, nullptr, part, index);
  }
  void processKept(btVector3* corners, const TerrainTriangle& t) override {
    // The move carried the corners as processTriangle does, or, for a terrain only moved, by
    // its shift alone: the same values but where a corner and the shift are both zero along
    // an axis, whose sum's sign may come out apart. Its normal was worked out of them as a
    // fall normalizes it.
    bool same = true;
    for (int axis = 0; axis < 3; ++axis) {
      if (zeroShift_[axis]) same = same && t.world[0][axis] != 0 && t.world[1][axis] != 0 && t.world[2][axis] != 0;
    }
    if (same)
      Fall(corners, t.world, t.planar ? &t.normal : nullptr, t.part, t.index);
    else
      processTriangle(corners, t.part, t.index);
  }

 private:
  btTriangleConvexcastCallback& cast_;
  TerrainCastCallback& report_;
  const btTransform& toWorld_;
  btVector3 lowBall_;
  float radius_, fall_;
  // Along which axes the kept corners must be looked at before they are taken (see processKept).
  bool zeroShift_[3] = {false, false, false};

  // The fall onto the triangle `triangle` (the terrain's frame) whose corners in the world
  // are `world`, with its plane's unit normal when already worked out of them.
  void Fall(btVector3* triangle, const btVector3 (&world)[3], const btVector3* unit, int part, int index) {
    const btVector3 cross = (world[1] - world[0]).cross(world[2] - world[0]);
    const bool below = BelowAllRound(world, cross, lowBall_, radius_);
    const Touch touch =
        below ? FallOntoTriangle(lowBall_, radius_, fall_, world, cross, unit) : Touch{-1, {0, 0, 0}, true};
    if (touch.overlaps) {
      cast_.processTriangle(triangle, part, index);
      return;
    }
    if (touch.depth < 0) return;
    const float fraction = touch.depth / fall_;
    if (!(fraction < cast_.m_hitFraction)) return;
    btVector3 normal = lowBall_ - btVector3(0, touch.depth, 0) - touch.point;
    if (!(normal.length2() > 1e-12f)) {
      cast_.processTriangle(triangle, part, index);
      return;
    }
    normal.normalize();
    cast_.m_hitFraction = report_.reportHit(normal, touch.point + normal * cast_.m_triangleCollisionMargin, fraction,
                                            part, index);
  }
};

// An upright capsule rising straight up moves away from every triangle lying wholly below the
// centre of its lower ball: whatever it touches there pushes from below, along its way, and
// blocks nothing. Only the other triangles go on to the convex cast.
class RisingCapsule final : public btTriangleCallback {
 public:
  RisingCapsule(btTriangleCallback& cast, const btTransform& terrainToWorld, float lowBallY)
      : cast_(cast), toWorld_(terrainToWorld), lowBallY_(lowBallY) {}
  void processTriangle(btVector3* triangle, int part, int index) override {
    // Far enough below that a touch's normal points clearly up.
    constexpr float kBelow = 0.01f;  // m
    for (int i = 0; i < 3; ++i) {
      if ((toWorld_ * triangle[i]).y() > lowBallY_ - kBelow) {
        cast_.processTriangle(triangle, part, index);
        return;
      }
    }
  }

 private:
  btTriangleCallback& cast_;
  const btTransform& toWorld_;
  float lowBallY_;
};

// The upright character capsule `shape` is, or null.
const btCapsuleShape* UprightCapsule(const btCollisionShape* shape) {
  if (shape->getShapeType() != CAPSULE_SHAPE_PROXYTYPE) return nullptr;
  const auto* capsule = static_cast<const btCapsuleShape*>(shape);
  return capsule->getUpAxis() == 1 ? capsule : nullptr;
}

// The capsule's sweep against a terrain's triangles, as btCollisionWorld::objectQuerySingle
// casts against a concave shape, with the unreachable triangles left out.
void SweepUprightCapsuleOverTerrain(WorldImpl& world, const btCapsuleShape& capsule, const btTransform& from,
                                    const btTransform& to, const btCollisionObject& object,
                                    const btConcaveShape& terrain, btCollisionWorld::ConvexResultCallback& result) {
  const btTransform& terrainToWorld = object.getWorldTransform();
  const btTransform worldToTerrain = terrainToWorld.inverse();
  const btVector3 fromLocal = worldToTerrain * from.getOrigin();
  const btVector3 toLocal = worldToTerrain * to.getOrigin();
  const btTransform turn(worldToTerrain.getBasis() * to.getBasis());
  TerrainCastCallback cast(&capsule, from, to, result, &object, terrain, terrainToWorld);
  cast.m_hitFraction = result.m_closestHitFraction;
  cast.m_allowedPenetration = 0;
  btVector3 boxMin, boxMax;
  capsule.getAabb(turn, boxMin, boxMax);
  btVector3 lo = fromLocal, hi = fromLocal;
  lo.setMin(toLocal);
  hi.setMax(toLocal);
  lo += boxMin;
  hi += boxMax;
  // Beyond the capsule's radius and the triangles' margin, a little more than the cast's
  // tolerance keeps every triangle it could touch.
  constexpr float kSlack = 0.02f;  // m
  const float reach = capsule.getRadius() + terrain.getMargin() + kSlack;
  const btVector3 path = to.getOrigin() - from.getOrigin();
  const bool falling = path.x() == 0 && path.z() == 0 && path.y() < 0 && from.getBasis() == btMatrix3x3::getIdentity();
  FallingCapsule fall(cast, cast, terrainToWorld, from.getOrigin() - btVector3(0, capsule.getHalfHeight(), 0),
                      capsule.getRadius() + terrain.getMargin(), -path.y());
  const bool rising = path.x() == 0 && path.z() == 0 && path.y() > 0 && from.getBasis() == btMatrix3x3::getIdentity();
  RisingCapsule rise(cast, terrainToWorld, from.getOrigin().y() - capsule.getHalfHeight());
  btTriangleCallback& next = falling  ? static_cast<btTriangleCallback&>(fall)
                             : rising ? static_cast<btTriangleCallback&>(rise)
                                      : cast;
  // A cast reports a touch within a millimetre: planes kept farther off than that, with some
  // to spare, from the capsule all along its way are never touched.
  constexpr float kClear = 0.005f;  // m
  const bool upright = from.getBasis() == btMatrix3x3::getIdentity() && to.getBasis() == btMatrix3x3::getIdentity();
  const AxisWay way = UprightAxisWay(from.getOrigin(), to.getOrigin(), capsule.getHalfHeight(),
                                     upright ? capsule.getRadius() + terrain.getMargin() + kClear : 0);
  ReachableTriangles reachable(next, terrainToWorld, {from.getOrigin().x(), from.getOrigin().z()},
                               {to.getOrigin().x(), to.getOrigin().z()}, reach, way, falling ? &fall : nullptr);
  OfferTerrain(world, object, terrain, reachable, lo, hi);
}

// Whether an upright capsule swept from `from` to `to` (centres, world) stays clear of the
// object behind `proxy` by more than a cast could report: wholly above its box, or a ball or
// an upright capsule whose centre's or axis's shadow stays farther off than the two radii.
// Such objects are left out of the sweep; they could give no hit.
bool OutOfReach(const btCapsuleShape& capsule, const btVector3& from, const btVector3& to,
                const btBroadphaseProxy& proxy, const btCollisionObject& other) {
  // Past what a cast reports as a touch (1 mm) with some to spare.
  constexpr float kClear = 0.005f;  // m
  const float lowest = std::min(from.y(), to.y()) - capsule.getHalfHeight() - capsule.getRadius();
  if (lowest > proxy.m_aabbMax.y() + kClear) return true;
  if (other.getCollisionShape()->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
    const btVector3& centre = other.getWorldTransform().getOrigin();
    const float apart = DistanceToSegment({centre.x(), centre.z()}, {from.x(), from.z()}, {to.x(), to.z()});
    return apart > capsule.getRadius() + static_cast<const btSphereShape*>(other.getCollisionShape())->getRadius() + kClear;
  }
  const btCapsuleShape* upright = UprightCapsule(other.getCollisionShape());
  if (!upright || !(other.getWorldTransform().getBasis().getColumn(1) == btVector3(0, 1, 0))) return false;
  const btVector3& axis = other.getWorldTransform().getOrigin();
  const float apart = DistanceToSegment({axis.x(), axis.z()}, {from.x(), from.z()}, {to.x(), to.z()});
  return apart > capsule.getRadius() + upright->getRadius() + kClear;
}

// An upright capsule falling straight down onto a box that is not turned: with its lower
// ball's centre above the box's top, the ball first touches the top's rectangle, at its
// point nearest the ball's shadow. Hands the touch to `cb` as a cast would and returns
// true; false where the fall is not of that kind and must be cast.
bool FallOntoLevelBox(const btCapsuleShape& capsule, const btVector3& from, float fall, const btCollisionObject& other,
                      btCollisionWorld::ConvexResultCallback& cb) {
  const btCollisionShape* shape = other.getCollisionShape();
  if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
  const btTransform& pose = other.getWorldTransform();
  if (!(pose.getBasis() == btMatrix3x3::getIdentity())) return false;
  // The box is its inner box grown by its margin all round: the ball grows by the margin instead.
  const auto& box = *static_cast<const btBoxShape*>(shape);
  const btVector3 half = box.getHalfExtentsWithoutMargin();
  const float margin = box.getMargin(), radius = capsule.getRadius() + margin;
  const btVector3 ball = from - btVector3(0, capsule.getHalfHeight(), 0);
  const btVector3& mid = pose.getOrigin();
  const float top = mid.y() + half.y();
  if (ball.y() < top) return false;
  const btVector3 nearest(std::clamp(ball.x(), mid.x() - half.x(), mid.x() + half.x()), top,
                          std::clamp(ball.z(), mid.z() - half.z(), mid.z() + half.z()));
  const float dx = ball.x() - nearest.x(), dz = ball.z() - nearest.z();
  const float off2 = dx * dx + dz * dz;
  if (off2 > radius * radius) return true;
  const float depth = ball.y() - top - std::sqrt(radius * radius - off2);
  if (depth < 0) return false;
  if (depth > fall || !(depth / fall < cb.m_closestHitFraction)) return true;
  btVector3 normal = ball - btVector3(0, depth, 0) - nearest;
  if (!(normal.length2() > 1e-12f)) return false;
  normal.normalize();
  btCollisionWorld::LocalConvexResult hit(&other, nullptr, normal, nearest + normal * margin, depth / fall);
  cb.addSingleResult(hit, true);
  return true;
}

}  // namespace

void PrepareTriangle(TerrainTriangle& t, const btTransform& toWorld, bool shifted) {
  for (int i = 0; i < 3; ++i) t.world[i] = shifted ? t.corners[i] + toWorld.getOrigin() : toWorld * t.corners[i];
  t.lo[0] = std::min({t.world[0].x(), t.world[1].x(), t.world[2].x()});
  t.hi[0] = std::max({t.world[0].x(), t.world[1].x(), t.world[2].x()});
  t.lo[1] = std::min({t.world[0].z(), t.world[1].z(), t.world[2].z()});
  t.hi[1] = std::max({t.world[0].z(), t.world[1].z(), t.world[2].z()});
  t.planar = PlaneNormal(t.world, t.normal);
  t.prepared = true;
}

namespace {

// A ray (or a box swept along it) as the broadphase's walk tests it against each node's box.
struct WalkedRay {
  btScalar length = 0;
  btVector3 inverse{0, 0, 0};
  unsigned int signs[3] = {0, 0, 0};

  WalkedRay(const btVector3& from, const btVector3& to) {
    btVector3 dir = to - from;
    length = dir.length();
    if (!(length > 0)) return;
    dir /= length;
    inverse = btVector3(dir[0] == 0 ? BT_LARGE_FLOAT : 1 / dir[0], dir[1] == 0 ? BT_LARGE_FLOAT : 1 / dir[1],
                        dir[2] == 0 ? BT_LARGE_FLOAT : 1 / dir[2]);
    for (int i = 0; i < 3; ++i) signs[i] = inverse[i] < 0;
  }
};

// Collects the leaves a walk meets whose object a character may hit.
class GatherLeaves final : public btDbvt::ICollide {
 public:
  GatherLeaves(const WorldImpl& world, const ColliderProxy& self, std::vector<const btDbvtNode*>& out)
      : world_(world), self_(self), out_(out) {}
  void Process(const btDbvtNode* leaf) override {
    const auto* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
    for (const ColliderProxy* c :
         WorldImpl::CollidersOf(*static_cast<const btCollisionObject*>(proxy->m_clientObject))) {
      if (world_.CharacterMayHit(self_, *c)) {
        out_.push_back(leaf);
        return;
      }
    }
  }

 private:
  const WorldImpl& world_;
  const ColliderProxy& self_;
  std::vector<const btDbvtNode*>& out_;
};

}  // namespace

void WorldImpl::WalkRay(const btVector3& from, const btVector3& to, const btVector3& boxMin, const btVector3& boxMax,
                        btDbvt::ICollide& visit) {
  WalkedRay ray(from, to);
  if (!(ray.length > 0)) return;
  auto& broadphase = static_cast<Broadphase&>(*broadphase_);
  for (int i = 0; i < Broadphase::kTrees; ++i) {
    const btDbvt& set = *broadphase.Trees(i);
    if (set.m_root)
      set.rayTestInternal(set.m_root, from, to, ray.inverse, ray.signs, ray.length, boxMin, boxMax, queryStack_, visit);
  }
}

void WorldImpl::GatherNearby(const ColliderProxy& self, Vec3 center, float reach) {
  nearby_.self = nullptr;
  nearby_.leaves.clear();
  if (!self.shape.shape) return;
  // Room for every leaf there is, taken when the broadphase grows, so that steady frames
  // allocate nothing however many are near.
  const size_t leaves = static_cast<size_t>(static_cast<const Broadphase&>(*broadphase_).Leaves());
  if (nearby_.leaves.capacity() < leaves) nearby_.leaves.reserve(std::max<size_t>(64, 2 * leaves));
  btVector3 boxMin, boxMax;
  self.shape.shape->getAabb(btTransform::getIdentity(), boxMin, boxMax);
  const btVector3 c = ToBt(center), grow(reach, reach, reach);
  nearby_.lo = c + boxMin - grow;
  nearby_.hi = c + boxMax + grow;
  GatherLeaves gather(*this, self, nearby_.leaves);
  WalkBox(nearby_.lo, nearby_.hi, gather);
  nearby_.self = &self;
  nearby_.terrainCount = 0;
  if (nearby_.triangles.size() < Nearby::kMostTriangles) nearby_.triangles.resize(Nearby::kMostTriangles);
  nearby_.trianglesUsed = 0;
}

namespace {

// A grid coordinate rounded to the nearest sample as the height field rounds it (in double,
// halves away from zero).
int QuantizedLikeTerrain(btScalar x) {
  if (x < 0.0) return static_cast<int>(x - 0.5);
  return static_cast<int>(x + 0.5);
}

// The cells a y-up height field visits for the box lo..hi (its frame, m): x0 <= x < x1 and
// j0 <= j < j1, computed step by step as the field computes them, so that both round alike.
struct Cells {
  int x0 = 0, x1 = 0, j0 = 0, j1 = 0;
};

Cells CellsOf(const btHeightfieldTerrainShape& field, const btVector3& lo, const btVector3& hi) {
  const btVector3& scaling = HeightField::Scaling(field);
  const btVector3 inverse(1.f / scaling[0], 1.f / scaling[1], 1.f / scaling[2]);
  btVector3 a = lo * inverse, b = hi * inverse;
  a += HeightField::Origin(field);
  b += HeightField::Origin(field);
  a.setMax(HeightField::GridLo(field));
  a.setMin(HeightField::GridHi(field));
  b.setMax(HeightField::GridLo(field));
  b.setMin(HeightField::GridHi(field));
  Cells c;
  c.x0 = std::max(0, QuantizedLikeTerrain(a.x()) - 1);
  c.x1 = std::min(HeightField::Width(field) - 1, QuantizedLikeTerrain(b.x()) + 1);
  c.j0 = std::max(0, QuantizedLikeTerrain(a.z()) - 1);
  c.j1 = std::min(HeightField::Length(field) - 1, QuantizedLikeTerrain(b.z()) + 1);
  return c;
}

// Takes the two triangles of the cell x, j (t[0], t[1]) as the field hands them over: the same
// corners in the same places, the same part and index, and the heights it tests each by (the
// first by its own corners, the second by the whole cell's).
void FillCell(const btHeightfieldTerrainShape& field, int x, int j, TerrainTriangle* t) {
  btVector3 v[3];
  field.getVertex(x, j, v[0]);
  field.getVertex(x, j + 1, v[1]);
  field.getVertex(x + 1, j, v[2]);
  for (int i = 0; i < 3; ++i) t[0].corners[i] = v[i];
  t[0].upLo = std::min({v[0].y(), v[1].y(), v[2].y()});
  t[0].upHi = std::max({v[0].y(), v[1].y(), v[2].y()});
  v[0] = v[2];
  field.getVertex(x + 1, j + 1, v[2]);
  for (int i = 0; i < 3; ++i) t[1].corners[i] = v[i];
  t[1].upLo = std::min(t[0].upLo, v[2].y());
  t[1].upHi = std::max(t[0].upHi, v[2].y());
  for (int k = 0; k < 2; ++k) {
    t[k].part = 2 * x + k;
    t[k].index = j;
    t[k].prepared = false;
  }
  t[0].filled = true;
}

}  // namespace

bool WorldImpl::HeldTerrainCells(const btCollisionObject& object, const btConcaveShape& terrain, const btVector3& lo,
                                 const btVector3& hi, HeldCells& out) {
  const bool field = terrain.getShapeType() == TERRAIN_SHAPE_PROXYTYPE &&
                     static_cast<const btHeightfieldTerrainShape&>(terrain).getUpAxis() == 1 &&
                     HeightField::PlainSplit(static_cast<const btHeightfieldTerrainShape&>(terrain));
  const bool finite = std::isfinite(lo.x()) && std::isfinite(lo.z()) && std::isfinite(hi.x()) && std::isfinite(hi.z());
  if (!nearby_.self || !field || !finite) return false;
  const auto& heights = static_cast<const btHeightfieldTerrainShape&>(terrain);
  Nearby::Terrain* held = nullptr;
  for (int i = 0; i < nearby_.terrainCount; ++i) {
    if (nearby_.terrains[i].object == &object) held = &nearby_.terrains[i];
  }
  // The first query of the move makes room for the cells under the whole gathered box (with a
  // centimetre to spare for the change of frame).
  if (!held) {
    if (nearby_.terrainCount == Nearby::kMostTerrains) return false;
    held = &nearby_.terrains[nearby_.terrainCount++];
    *held = Nearby::Terrain{};
    held->object = &object;
    const btTransform toTerrain = object.getWorldTransform().inverse();
    const btVector3 centre = toTerrain * ((nearby_.lo + nearby_.hi) * 0.5f);
    const btVector3 half = toTerrain.getBasis().absolute() * ((nearby_.hi - nearby_.lo) * 0.5f) +
                           btVector3(0.01f, 0.01f, 0.01f);
    const Cells cells = CellsOf(heights, centre - half, centre + half);
    const size_t wanted = 2 * static_cast<size_t>(std::max(0, cells.x1 - cells.x0)) *
                          static_cast<size_t>(std::max(0, cells.j1 - cells.j0));
    if (wanted <= nearby_.triangles.size() - nearby_.trianglesUsed) {
      held->first = nearby_.trianglesUsed;
      nearby_.trianglesUsed += wanted;
      for (size_t i = held->first; i < nearby_.trianglesUsed; i += 2) nearby_.triangles[i].filled = false;
      held->x0 = cells.x0;
      held->x1 = cells.x1;
      held->j0 = cells.j0;
      held->j1 = cells.j1;
      held->held = true;
    }
  }
  if (!held->held) return false;
  const Cells cells = CellsOf(heights, lo, hi);
  if (cells.x0 < held->x0 || cells.x1 > held->x1 || cells.j0 < held->j0 || cells.j1 > held->j1) return false;
  const size_t width = static_cast<size_t>(held->x1 - held->x0);
  out.first = nearby_.triangles.data() + held->first +
              2 * (static_cast<size_t>(cells.j0 - held->j0) * width + static_cast<size_t>(cells.x0 - held->x0));
  out.terrain = &terrain;
  out.x0 = cells.x0;
  out.j0 = cells.j0;
  out.rows = std::max(0, cells.j1 - cells.j0);
  out.columns = std::max(0, cells.x1 - cells.x0);
  out.stride = 2 * width;
  return true;
}

TerrainTriangle* WorldImpl::HeldCell(const HeldCells& cells, int column, int row) {
  TerrainTriangle* t = cells.first + static_cast<size_t>(row) * cells.stride + 2 * static_cast<size_t>(column);
  if (!t->filled)
    FillCell(static_cast<const btHeightfieldTerrainShape&>(*cells.terrain), cells.x0 + column, cells.j0 + row, t);
  return t;
}

bool WorldImpl::Gathered(const btCollisionObject& self, const btVector3& lo, const btVector3& hi) const {
  // A centimetre to spare for the walks' rounding.
  constexpr float kSpare = 0.01f;  // m
  return nearby_.self && nearby_.self->object.get() == &self && nearby_.lo.x() <= lo.x() - kSpare &&
         nearby_.lo.y() <= lo.y() - kSpare && nearby_.lo.z() <= lo.z() - kSpare && hi.x() + kSpare <= nearby_.hi.x() &&
         hi.y() + kSpare <= nearby_.hi.y() && hi.z() + kSpare <= nearby_.hi.z();
}

// A leaf passes a walk's test of its own box exactly when the walk reaches it: every node
// above it holds its box, so passes too, and rounding keeps that order. The leaves were
// gathered in a walk's order, which moving the capsule's own leaf leaves as it was, so the
// same leaves come in the same order.
void WorldImpl::ScanNearby(const btVector3& from, const btVector3& to, const btVector3& boxMin,
                           const btVector3& boxMax, btDbvt::ICollide& visit) const {
  if (from == to) {
    const btDbvtVolume volume = btDbvtVolume::FromMM(from + boxMin, from + boxMax);
    for (const btDbvtNode* leaf : nearby_.leaves) {
      if (Intersect(leaf->volume, volume)) visit.Process(leaf);
    }
    return;
  }
  WalkedRay ray(from, to);
  if (!(ray.length > 0)) return;
  for (const btDbvtNode* leaf : nearby_.leaves) {
    const btVector3 bounds[2] = {leaf->volume.Mins() - boxMax, leaf->volume.Maxs() - boxMin};
    btScalar tmin = 1;
    if (btRayAabb2(from, ray.inverse, ray.signs, bounds, tmin, 0, ray.length)) visit.Process(leaf);
  }
}

void WorldImpl::WalkBox(const btVector3& lo, const btVector3& hi, btDbvt::ICollide& visit) {
  const btDbvtVolume volume = btDbvtVolume::FromMM(lo, hi);
  auto& broadphase = static_cast<Broadphase&>(*broadphase_);
  for (int i = 0; i < Broadphase::kTrees; ++i) {
    const btDbvt& set = *broadphase.Trees(i);
    if (set.m_root) set.collideTVNoStackAlloc(set.m_root, volume, queryStack_, visit);
  }
}

void WorldImpl::ContactTest(btCollisionObject& probe, btCollisionWorld::ContactResultCallback& cb,
                            bool penetrationsOnly) {
  btVector3 lo, hi;
  probe.getCollisionShape()->getAabb(probe.getWorldTransform(), lo, hi);
  // An upright capsule touches only the terrain triangles around its axis. Past its radius and
  // the triangles' margin, more than the distance at which Bullet still reports points keeps
  // every triangle that could give one.
  constexpr float kContactSlack = 0.05f;  // m
  const btCapsuleShape* upright = UprightCapsule(probe.getCollisionShape());
  if (upright && !(probe.getWorldTransform().getBasis() == btMatrix3x3::getIdentity())) upright = nullptr;
  const Flat at{probe.getWorldTransform().getOrigin().x(), probe.getWorldTransform().getOrigin().z()};
  // Where only overlaps count, triangles whose plane keeps clear of the capsule by more than
  // the contact's error, with some to spare, could give none.
  constexpr float kClear = 0.005f;  // m
  auto visit = [&](btBroadphaseProxy* proxy) {
    auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (other == &probe || !cb.needsCollision(proxy)) return;
    btCollisionObjectWrapper a(nullptr, probe.getCollisionShape(), &probe, probe.getWorldTransform(), -1, -1);
    const btCollisionShape* otherShape = other->getCollisionShape();
    std::optional<ReachableTerrain> terrain;
    AxisWay way;
    if (upright && otherShape->getShapeType() == TERRAIN_SHAPE_PROXYTYPE) {
      const auto& concave = *static_cast<const btConcaveShape*>(otherShape);
      const btVector3& centre = probe.getWorldTransform().getOrigin();
      way = UprightAxisWay(centre, centre, upright->getHalfHeight(),
                           penetrationsOnly ? upright->getRadius() + concave.getMargin() + kClear : 0);
      terrain.emplace(*this, *other, concave, other->getWorldTransform(), at,
                      upright->getRadius() + concave.getMargin() + kContactSlack, way);
      otherShape = &*terrain;
    }
    btCollisionObjectWrapper b(nullptr, otherShape, other, other->getWorldTransform(), -1, -1);
    btCollisionAlgorithm* algorithm = dispatcher_->findAlgorithm(&a, &b, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
    if (!algorithm) return;
    QueryResult result(&a, &b, cb);
    result.m_closestPointDistanceThreshold = cb.m_closestDistanceThreshold;
    algorithm->processCollision(&a, &b, world_->getDispatchInfo(), &result);
    algorithm->~btCollisionAlgorithm();
    dispatcher_->freeCollisionAlgorithm(algorithm);
  };
  LeafCall<decltype(visit)> call(visit);
  // A character's push-out during its move scans what the move gathered.
  const btVector3 zero(0, 0, 0);
  if (penetrationsOnly && Gathered(probe, lo, hi)) ScanNearby(zero, zero, lo, hi, call);
  else WalkBox(lo, hi, call);
}

namespace {

// A ray passing this far above a cell's highest corner cannot meet its triangles, whatever the
// rounding of the exact test (m).
constexpr float kAboveField = 0.01f;

// The highest corner of every cell of a field of float heights scaled up. A corner stands as
// high as the field places it: its stored height less the field's centre, scaled; both keep the
// order of heights, so the highest stored height of a cell gives its highest corner.
void MakeFieldTops(const btHeightfieldTerrainShape& field, FieldTops& tops) {
  const size_t width = static_cast<size_t>(HeightField::Width(field)), length = static_cast<size_t>(HeightField::Length(field));
  tops.columns = static_cast<int>(width) - 1;
  tops.rows = static_cast<int>(length) - 1;
  tops.cells.resize((width - 1) * (length - 1));
  const float* stored = HeightField::Floats(field);
  const float centre = HeightField::Origin(field).y(), up = HeightField::Scaling(field).y();
  std::vector<float> pairs(width);  // the higher of two rows' samples, column by column
  for (size_t j = 0; j + 1 < length; ++j) {
    const float* below = stored + j * width;
    const float* above = below + width;
    for (size_t x = 0; x < width; ++x) pairs[x] = std::max(below[x], above[x]);
    float* row = tops.cells.data() + j * (width - 1);
    for (size_t x = 0; x + 1 < width; ++x) row[x] = (std::max(pairs[x], pairs[x + 1]) - centre) * up;
  }
}

// Whether the ray a + (b - a) t, 0 <= t <= 1 (x and z in cells from the field's corner, y in m),
// passes above every cell its shadow touches. It is taken in parts no longer than a cell across
// either way, from its start on, so a ray the ground stops near the eye is given up early; each
// part's shadow is widened by a hundredth of a cell, far more than the rounding of either frame
// change, and must clear the cells under it by its lower end.
bool RayClearsTops(const FieldTops& tops, const btVector3& a, const btVector3& b) {
  constexpr float kWider = 0.01f;  // cells
  const float columns = static_cast<float>(tops.columns), rows = static_cast<float>(tops.rows);
  // Only the part over the grid, and a cell round it, can meet a triangle.
  float t0 = 0, t1 = 1;
  const btVector3 d = b - a;
  for (int axis : {0, 2}) {
    const float lo = -1, hi = (axis == 0 ? columns : rows) + 1;
    if (d[axis] == 0) {
      if (a[axis] < lo || a[axis] > hi) return true;
      continue;
    }
    float enter = (lo - a[axis]) / d[axis], leave = (hi - a[axis]) / d[axis];
    if (enter > leave) std::swap(enter, leave);
    t0 = std::max(t0, enter);
    t1 = std::min(t1, leave);
  }
  if (!(t0 <= t1)) return true;
  const float across = std::max(std::abs(d.x()), std::abs(d.z())) * (t1 - t0);
  const int parts = std::max(1, static_cast<int>(std::ceil(across)));
  const auto cell = [](float at, float count) { return static_cast<int>(std::clamp(at, 0.0f, count - 1)); };
  btVector3 p = a.lerp(b, t0);
  for (int k = 1; k <= parts; ++k) {
    const btVector3 q = a.lerp(b, k == parts ? t1 : t0 + (t1 - t0) * static_cast<float>(k) / static_cast<float>(parts));
    const float lox = std::min(p.x(), q.x()) - kWider, hix = std::max(p.x(), q.x()) + kWider;
    const float loz = std::min(p.z(), q.z()) - kWider, hiz = std::max(p.z(), q.z()) + kWider;
    if (hix >= 0 && hiz >= 0 && lox <= columns && loz <= rows) {
      const float low = std::min(p.y(), q.y()) - kAboveField;
      const int x0 = cell(lox, columns), x1 = cell(hix, columns), z0 = cell(loz, rows), z1 = cell(hiz, rows);
      for (int z = z0; z <= z1; ++z) {
        const float* row = tops.cells.data() + static_cast<size_t>(z) * static_cast<size_t>(tops.columns);
        for (int x = x0; x <= x1; ++x) {
          if (!(row[x] < low)) return false;
        }
      }
    }
    p = q;
  }
  return true;
}

}  // namespace

bool WorldImpl::RayClearsField(const btCollisionObject& object, const btVector3& from, const btVector3& to) {
  const btCollisionShape* shape = object.getCollisionShape();
  if (shape->getShapeType() != TERRAIN_SHAPE_PROXYTYPE) return false;
  const auto& field = static_cast<const btHeightfieldTerrainShape&>(*shape);
  if (field.getUpAxis() != 1 || HeightField::Width(field) < 2 || HeightField::Length(field) < 2 ||
      !HeightField::Floats(field) || !(HeightField::Scaling(field).y() > 0))
    return false;
  // Tops made before the last shape was built may belong to a field gone since: they are made
  // again when met, or made over for another field.
  FieldTops* tops = nullptr;
  for (FieldTops& kept : fieldTops_) {
    if (kept.shape == shape && kept.shapeBuilds == shapeBuilds_) tops = &kept;
  }
  for (FieldTops& kept : fieldTops_) {
    if (!tops && kept.shapeBuilds != shapeBuilds_) tops = &kept;
  }
  if (!tops) tops = &fieldTops_.emplace_back();
  if (tops->shape != shape || tops->shapeBuilds != shapeBuilds_ || !(tops->scaling == field.getLocalScaling())) {
    MakeFieldTops(field, *tops);
    tops->shape = shape;
    tops->shapeBuilds = shapeBuilds_;
    tops->scaling = field.getLocalScaling();
  }
  // The ray in the field's frame as the exact test takes it, then in cells from its corner.
  const btTransform toField = object.getWorldTransform().inverse();
  const btVector3 scaling = HeightField::Scaling(field);
  const btVector3 corner(HeightField::LineX(field, 0), 0, HeightField::LineZ(field, 0));
  const btVector3 perCell(1 / scaling.x(), 1, 1 / scaling.z());
  const btVector3 a = (toField * from - corner) * perCell, b = (toField * to - corner) * perCell;
  for (int i = 0; i < 3; ++i) {
    if (!std::isfinite(a[i]) || !std::isfinite(b[i])) return false;
  }
  return RayClearsTops(*tops, a, b);
}

void WorldImpl::RayTest(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& cb) {
  const btTransform start(btQuaternion::getIdentity(), from), end(btQuaternion::getIdentity(), to);
  auto visit = [&](btBroadphaseProxy* proxy) {
    auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (cb.m_closestHitFraction == 0 || !cb.needsCollision(proxy)) return;
    // A ray that passes above the ground meets none of its triangles.
    if (RayClearsField(*other, from, to)) return;
    btCollisionWorld::rayTestSingle(start, end, other, other->getCollisionShape(), other->getWorldTransform(), cb);
  };
  LeafCall<decltype(visit)> call(visit);
  WalkRay(from, to, btVector3(0, 0, 0), btVector3(0, 0, 0), call);
}

bool WorldImpl::Raycast(Vec3 origin, Vec3 direction, RaycastHit* hit, float maxDistance, LayerMask mask,
                        QueryTriggers triggers) {
  Flush();
  const Vec3 dir = Normalized(direction);
  const float length = std::isfinite(maxDistance) ? std::min(maxDistance, kLongestRay) : kLongestRay;
  if (dir == vec::kZero || !(length > 0)) return false;
  const btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
  RayCallback cb(from, to, *this, mask, triggers);
  RayTest(from, to, cb);
  if (!cb.hasHit() || !cb.collider) return false;
  if (hit) FillHit(*hit, cb, *cb.collider, length, cb.triangleIndex);
  return true;
}

bool WorldImpl::RaycastCollider(ColliderProxy& c, Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance) {
  Flush();
  const Vec3 dir = Normalized(direction);
  const float length = std::isfinite(maxDistance) ? std::min(maxDistance, kLongestRay) : kLongestRay;
  if (!c.shape.shape || dir == vec::kZero || !(length > 0)) return false;
  const btCollisionObject* object = c.object && c.objectInWorld ? c.object.get()
                                    : c.body && c.body->body    ? c.body->body.get()
                                                                : nullptr;
  if (!object) return false;
  const btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
  btCollisionWorld::ClosestRayResultCallback cb(from, to);
  cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                  btTransform(btQuaternion::getIdentity(), to), const_cast<btCollisionObject*>(object),
                                  c.shape.shape.get(), ShapeWorldTransform(c), cb);
  if (!cb.hasHit()) return false;
  FillHit(hit, cb, c, length, -1);
  return true;
}

namespace {

class OverlapCallback final : public btCollisionWorld::ContactResultCallback {
 public:
  OverlapCallback(const btCollisionObject& probe, const WorldImpl& world, LayerMask mask, QueryTriggers triggers,
                  std::vector<ColliderProxy*>& out)
      : probe_(probe), world_(world), mask_(mask), triggers_(triggers), out_(out) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    for (const ColliderProxy* c :
         WorldImpl::CollidersOf(*static_cast<const btCollisionObject*>(proxy->m_clientObject))) {
      if (world_.QueryAccepts(*c, mask_, triggers_)) return true;
    }
    return false;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    const btCollisionObjectWrapper* other = w0->getCollisionObject() == &probe_ ? w1 : w0;
    ColliderProxy* c = WorldImpl::ColliderOfWrapper(other);
    if (c && cp.getDistance() <= 0 && world_.QueryAccepts(*c, mask_, triggers_)) out_.push_back(c);
    return 0;
  }

 private:
  const btCollisionObject& probe_;
  const WorldImpl& world_;
  LayerMask mask_;
  QueryTriggers triggers_;
  std::vector<ColliderProxy*>& out_;
};

}  // namespace

int WorldImpl::OverlapSphere(Vec3 center, float radius, std::vector<Collider*>& out, LayerMask mask,
                             QueryTriggers triggers) {
  Flush();
  out.clear();
  if (!(radius > 0)) return 0;
  btSphereShape sphere(radius);
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  overlapScratch_.clear();
  OverlapCallback cb(probe, *this, mask, triggers, overlapScratch_);
  ContactTest(probe, cb);
  std::sort(overlapScratch_.begin(), overlapScratch_.end(),
            [](const ColliderProxy* a, const ColliderProxy* b) { return a->id < b->id; });
  overlapScratch_.erase(std::unique(overlapScratch_.begin(), overlapScratch_.end()), overlapScratch_.end());
  for (ColliderProxy* c : overlapScratch_) out.push_back(c->collider);
  return static_cast<int>(out.size());
}

namespace {

class SweepCallback final : public btCollisionWorld::ClosestConvexResultCallback {
 public:
  SweepCallback(const btVector3& from, const btVector3& to, const WorldImpl& world, const ColliderProxy& self)
      : ClosestConvexResultCallback(from, to), world_(world), self_(self), direction_((to - from).normalized()) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    for (const ColliderProxy* c :
         WorldImpl::CollidersOf(*static_cast<const btCollisionObject*>(proxy->m_clientObject))) {
      if (world_.CharacterMayHit(self_, *c)) return true;
    }
    return false;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
    ColliderProxy* c = HitCollider(result.m_hitCollisionObject, result.m_localShapeInfo, nullptr);
    if (!c || !world_.CharacterMayHit(self_, *c)) return m_closestHitFraction;
    const btVector3 normal =
        normalInWorldSpace ? result.m_hitNormalLocal
                           : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
    // Surfaces the capsule moves away from or along (the floor under a sideways step) do
    // not block it.
    if (normal.dot(direction_) >= -1e-4f) return m_closestHitFraction;
    collider = c;
    return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
  }
  ColliderProxy* collider = nullptr;

 private:
  const WorldImpl& world_;
  const ColliderProxy& self_;
  btVector3 direction_;
};

class PenetrationCallback final : public btCollisionWorld::ContactResultCallback {
 public:
  PenetrationCallback(const btCollisionObject& self, const WorldImpl& world, const ColliderProxy& selfProxy)
      : self_(self), world_(world), selfProxy_(selfProxy) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    for (const ColliderProxy* c :
         WorldImpl::CollidersOf(*static_cast<const btCollisionObject*>(proxy->m_clientObject))) {
      if (world_.CharacterMayHit(selfProxy_, *c)) return true;
    }
    return false;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    const bool selfIs0 = w0->getCollisionObject() == &self_;
    ColliderProxy* c = WorldImpl::ColliderOfWrapper(selfIs0 ? w1 : w0);
    if (!c || !world_.CharacterMayHit(selfProxy_, *c)) return 0;
    if (cp.getDistance() < deepest) {
      deepest = cp.getDistance();
      normal = selfIs0 ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    }
    return 0;
  }
  btScalar deepest = 0;
  btVector3 normal{0, 0, 0};

 private:
  const btCollisionObject& self_;
  const WorldImpl& world_;
  const ColliderProxy& selfProxy_;
};

}  // namespace

void WorldImpl::PlaceCharacter(ColliderProxy& self, Vec3 center) {
  if (!self.object) return;
  const btTransform pose(btQuaternion::getIdentity(), ToBt(center));
  self.object->setWorldTransform(pose);
  if (self.objectInWorld) world_->updateSingleAabb(self.object.get());
  // Inside its own move only the capsule is placed, for the move's tests: the pose its object
  // is seen at is taken when the move is over and the capsule placed where it came to.
  if (nearby_.self == &self) return;
  self.posSeen = self.collider->transform().Position();
  self.rotSeen = self.collider->transform().Rotation();
}

WorldImpl::SweepHit WorldImpl::SweepCharacter(ColliderProxy& self, Vec3 from, Vec3 to) {
  SweepHit out;
  if (!self.shape.shape || from == to) return out;
  const auto* shape = static_cast<const btConvexShape*>(self.shape.shape.get());
  const btVector3 a = ToBt(from), b = ToBt(to);
  SweepCallback cb(a, b, *this, self);
  const btTransform start(btQuaternion::getIdentity(), a), end(btQuaternion::getIdentity(), b);
  btVector3 lo, hi;
  shape->getAabb(btTransform::getIdentity(), lo, hi);
  // An upright capsule reaches only the terrain triangles along its way.
  const btCapsuleShape* upright = UprightCapsule(shape);
  const bool falling = a.x() == b.x() && a.z() == b.z() && b.y() < a.y();
  // Within what the move gathered, its leaves stand for the walk (and were kept only where the
  // capsule may hit them).
  btVector3 sweptLo = a, sweptHi = a;
  sweptLo.setMin(b);
  sweptHi.setMax(b);
  const bool gathered = self.object && Gathered(*self.object, sweptLo + lo, sweptHi + hi);
  auto visit = [&](btBroadphaseProxy* proxy) {
    auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!gathered && !cb.needsCollision(proxy)) return;
    const btCollisionShape* otherShape = other->getCollisionShape();
    if (upright && otherShape->getShapeType() == TERRAIN_SHAPE_PROXYTYPE) {
      SweepUprightCapsuleOverTerrain(*this, *upright, start, end, *other, *static_cast<const btConcaveShape*>(otherShape),
                                     cb);
      return;
    }
    if (upright && OutOfReach(*upright, a, b, *proxy, *other)) return;
    if (upright && falling && FallOntoLevelBox(*upright, a, a.y() - b.y(), *other, cb)) return;
    btCollisionWorld::objectQuerySingle(shape, start, end, other, otherShape, other->getWorldTransform(), cb, 0);
  };
  LeafCall<decltype(visit)> call(visit);
  if (gathered) ScanNearby(a, b, lo, hi, call);
  else WalkRay(a, b, lo, hi, call);
  if (!cb.hasHit() || !cb.collider) return out;
  out.hit = true;
  out.fraction = cb.m_closestHitFraction;
  out.normal = Normalized(ToRt(cb.m_hitNormalWorld));
  out.point = ToRt(cb.m_hitPointWorld);
  out.collider = cb.collider;
  return out;
}

Vec3 WorldImpl::SurfaceNormalBelow(const ColliderProxy& self, Vec3 point) {
  const int layer = self.settings.layer;
  const LayerMask mask = layer >= 0 && layer < kLayerCount ? layerMasks_[static_cast<size_t>(layer)] : kAllLayers;
  const btVector3 from = ToBt(point + vec::kUp * 0.05f), to = ToBt(point - vec::kUp * 0.1f);
  RayCallback cb(from, to, *this, mask, QueryTriggers::Ignore);
  RayTest(from, to, cb);
  if (!cb.hasHit() || !cb.collider || cb.collider == &self) return vec::kZero;
  return Normalized(ToRt(cb.m_hitNormalWorld));
}

Vec3 WorldImpl::RecoverCharacter(ColliderProxy& self, Vec3 center) {
  if (!self.object || !self.objectInWorld) return center;
  for (int iteration = 0; iteration < 4; ++iteration) {
    // Only the capsule is placed for the test: its object moves, and is seen to, when the
    // move ends.
    self.object->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    world_->updateSingleAabb(self.object.get());
    PenetrationCallback cb(*self.object, *this, self);
    ContactTest(*self.object, cb, true);
    if (cb.deepest > -1e-4f) break;
    center += ToRt(cb.normal) * -cb.deepest;
  }
  return center;
}

}  // namespace rt::phys
