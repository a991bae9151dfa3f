#include "platform/physics/internal/CharacterMover.h"

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace rt::phys {

CharacterMover::CharacterMover(WorldImpl& world, ColliderProxy& capsule, const Settings& settings)
    : world_(world),
      capsule_(capsule),
      settings_(settings),
      skin_(std::max(settings.skinWidth, 0.001f)),
      walkableY_(std::cos(Clamp(settings.slopeLimit, 0.0f, 90.0f) * kDeg2Rad)) {}

namespace {

// What a move may sweep against, gathered once for its sweeps and let go when it ends.
class NearbyForMove {
 public:
  NearbyForMove(WorldImpl& world, const ColliderProxy& capsule, Vec3 center, float reach) : world_(world) {
    world_.GatherNearby(capsule, center, reach);
  }
  ~NearbyForMove() { world_.ForgetNearby(); }
  NearbyForMove(const NearbyForMove&) = delete;
  NearbyForMove& operator=(const NearbyForMove&) = delete;

 private:
  WorldImpl& world_;
};

// The inputs of a move with no part across, as a StillMove keeps them; false when there is
// more near than it keeps, or anything whose inside it cannot see change.
bool ReadStillMove(const WorldImpl& world, const ColliderProxy& capsule, const CharacterMover::Settings& settings,
                   Vec3 start, Vec3 motion, bool grounded, StillMove& out) {
  const std::span<const btDbvtNode* const> leaves = world.NearbyLeaves();
  if (leaves.size() > static_cast<size_t>(StillMove::kMostLeaves)) return false;
  out.start = start;
  out.motion = motion;
  out.grounded = grounded;
  out.settings = settings;
  out.capsule = capsule.shape.shape.get();
  const PhysicsStats stats = world.Stats();
  out.shapeBuilds = stats.shapeBuilds;
  out.bodyRebuilds = stats.bodyRebuilds;
  out.leafCount = static_cast<int>(leaves.size());
  for (size_t i = 0; i < leaves.size(); ++i) {
    StillMove::Leaf& leaf = out.leaves[i];
    leaf.node = leaves[i];
    leaf.object = static_cast<const btCollisionObject*>(static_cast<const btBroadphaseProxy*>(leaves[i]->data)->m_clientObject);
    leaf.shape = leaf.object->getCollisionShape();
    if (leaf.shape->isCompound()) return false;
    leaf.pose = leaf.object->getWorldTransform();
    leaf.scaling = leaf.shape->getLocalScaling();
    leaf.box = leaves[i]->volume;
  }
  return true;
}

// How far apart a capsule's start must be shown to stand from what it may touch, beyond the
// shapes' radii and margins, for a contact test or a cast to find nothing: past the error of
// either (a millimetre) with some to spare (m).
constexpr float kClear = 0.005f;

// An upright capsule where a move starts: its axis's ends and radius (world, m) and its
// box, as the push-out places and tests it.
struct StartCapsule {
  btVector3 low{0, 0, 0}, high{0, 0, 0};
  btVector3 top{0, 0, 0};  // the upper end when it has risen as far as it may
  float radius = 0;
  btVector3 lo{0, 0, 0}, hi{0, 0, 0};
};

Apart Weaker(Apart a, Apart b) { return static_cast<int>(a) < static_cast<int>(b) ? a : b; }

// The nearest point of the triangle t to p (all world, m).
btVector3 NearestOnTriangle(const btVector3& p, const btVector3 (&t)[3]) {
  const btVector3 ab = t[1] - t[0], ac = t[2] - t[0], ap = p - t[0];
  const float d1 = ab.dot(ap), d2 = ac.dot(ap);
  if (d1 <= 0 && d2 <= 0) return t[0];
  const btVector3 bp = p - t[1];
  const float d3 = ab.dot(bp), d4 = ac.dot(bp);
  if (d3 >= 0 && d4 <= d3) return t[1];
  const float vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return t[0] + ab * (d1 / (d1 - d3));
  const btVector3 cp = p - t[2];
  const float d5 = ab.dot(cp), d6 = ac.dot(cp);
  if (d6 >= 0 && d5 <= d6) return t[2];
  const float vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return t[0] + ac * (d2 / (d2 - d6));
  const float va = d3 * d6 - d5 * d4;
  if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) return t[1] + (t[2] - t[1]) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  const float denom = 1 / (va + vb + vc);
  return t[0] + ab * (vb * denom) + ac * (vc * denom);
}

// Distance (m) between the segments p0..p1 and q0..q1.
float SegmentsApart(const btVector3& p0, const btVector3& p1, const btVector3& q0, const btVector3& q1) {
  const btVector3 d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
  const float a = d1.length2(), e = d2.length2(), f = d2.dot(r);
  float s = 0, t = 0;
  if (a <= 1e-12f && e <= 1e-12f) return r.length();
  if (a <= 1e-12f) {
    t = std::clamp(f / e, 0.0f, 1.0f);
  } else {
    const float c = d1.dot(r);
    if (e <= 1e-12f) {
      s = std::clamp(-c / a, 0.0f, 1.0f);
    } else {
      const float b = d1.dot(d2), denom = a * e - b * b;
      s = denom > 0 ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
      t = (b * s + f) / e;
      if (t < 0) {
        t = 0;
        s = std::clamp(-c / a, 0.0f, 1.0f);
      } else if (t > 1) {
        t = 1;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
      }
    }
  }
  return ((p0 + d1 * s) - (q0 + d2 * t)).length();
}

// Distance (m) between the segment p0..p1 and the triangle t with the plane's unit normal n,
// where the segment stays on one side of that plane: then the nearest points are an end of
// the segment and the triangle, or the segment and an edge. Negative when it does not.
float SegmentApartFromTriangle(const btVector3& p0, const btVector3& p1, const btVector3 (&t)[3], const btVector3& n) {
  const float s0 = n.dot(p0 - t[0]), s1 = n.dot(p1 - t[0]);
  if (!((s0 > 0 && s1 > 0) || (s0 < 0 && s1 < 0))) return -1;
  float nearest = std::min((p0 - NearestOnTriangle(p0, t)).length(), (p1 - NearestOnTriangle(p1, t)).length());
  for (int i = 0; i < 3; ++i) nearest = std::min(nearest, SegmentsApart(p0, p1, t[i], t[(i + 1) % 3]));
  return nearest;
}

// A kept triangle and the capsule, each grown by its margin, `gap` (m) further apart still.
// Beside the capsule's box or wholly below it, rising keeps them apart; so does a plane it
// stands clear of on the side rising moves away from.
Apart TriangleApart(const TerrainTriangle& t, const StartCapsule& c, float gap) {
  if (t.hi[0] < c.lo.x() - gap || t.lo[0] > c.hi.x() + gap || t.hi[1] < c.lo.z() - gap || t.lo[1] > c.hi.z() + gap ||
      std::max({t.world[0].y(), t.world[1].y(), t.world[2].y()}) < c.lo.y() - gap)
    return Apart::kRising;
  if (!t.planar) return Apart::kUnknown;
  const float low = t.normal.dot(c.low - t.world[0]), high = t.normal.dot(c.high - t.world[0]);
  const float reach = c.radius + gap;
  if (low > reach && high > reach) return t.normal.y() >= 0 ? Apart::kRising : Apart::kStanding;
  if (low < -reach && high < -reach) return t.normal.y() <= 0 ? Apart::kRising : Apart::kStanding;
  // Nearer the plane than that (by a neighbour of the face it stands on), the triangle itself
  // may still be farther off, standing and all the way up.
  if (SegmentApartFromTriangle(c.low, c.top, t.world, t.normal) > reach) return Apart::kRising;
  if (SegmentApartFromTriangle(c.low, c.high, t.world, t.normal) > reach) return Apart::kStanding;
  return Apart::kUnknown;
}

// The terrain `object` holds (a height field the move keeps cells of), triangle by triangle
// with `test` over every cell a test of the box lo..hi (world, m) could take: the weakest
// of what `test` shows of each.
template <class Test>
Apart TerrainApart(WorldImpl& world, const btCollisionObject& object, const btVector3& boxLo, const btVector3& boxHi,
                   Test test) {
  const auto& terrain = static_cast<const btConcaveShape&>(*object.getCollisionShape());
  const float gap = terrain.getMargin() + kClear;
  // The box in the terrain's frame, a centimetre wider for the change of frame.
  const btTransform& toWorld = object.getWorldTransform();
  const btTransform toTerrain = toWorld.inverse();
  const btVector3 grow(gap + 0.01f, gap + 0.01f, gap + 0.01f);
  const btVector3 centre = toTerrain * ((boxLo + boxHi) * 0.5f);
  const btVector3 half = toTerrain.getBasis().absolute() * ((boxHi - boxLo) * 0.5f) + grow;
  const btVector3 lo = centre - half, hi = centre + half;
  WorldImpl::HeldCells cells;
  if (!world.HeldTerrainCells(object, terrain, lo, hi, cells)) return Apart::kUnknown;
  if (cells.rows <= 0 || cells.columns <= 0) return Apart::kRising;
  // The grid's lines, from the corners of the middle cell: the rows and columns of cells
  // wholly beside that box (by a centimetre, far more than the rounding of stepping from the
  // middle) are passed over without their triangles being taken.
  const int midX = cells.columns / 2, midJ = cells.rows / 2;
  const TerrainTriangle* mid = WorldImpl::HeldCell(cells, midX, midJ);
  const float lineX = mid[0].corners[0].x(), stepX = mid[0].corners[2].x() - lineX;
  const float lineZ = mid[0].corners[0].z(), stepZ = mid[0].corners[1].z() - lineZ;
  const auto beside = [](float line, float step, int cell, float boxLo, float boxHi) {
    const float a = line + step * static_cast<float>(cell), b = a + step;
    return std::max(a, b) < boxLo - 0.01f || std::min(a, b) > boxHi + 0.01f;
  };
  // Triangles beside that box are left out before their corners are carried into the world.
  const bool shifted = toWorld.getBasis() == btMatrix3x3::getIdentity();
  Apart apart = Apart::kRising;
  for (int j = 0; j < cells.rows; ++j) {
    if (beside(lineZ, stepZ, j - midJ, lo.z(), hi.z())) continue;
    for (int x = 0; x < cells.columns; ++x) {
      if (beside(lineX, stepX, x - midX, lo.x(), hi.x())) continue;
      TerrainTriangle* t = WorldImpl::HeldCell(cells, x, j);
      for (int k = 0; k < 2; ++k) {
        const btVector3* v = t[k].corners;
        if (std::max({v[0].x(), v[1].x(), v[2].x()}) < lo.x() || std::min({v[0].x(), v[1].x(), v[2].x()}) > hi.x() ||
            std::max({v[0].z(), v[1].z(), v[2].z()}) < lo.z() || std::min({v[0].z(), v[1].z(), v[2].z()}) > hi.z())
          continue;
        if (!t[k].prepared) PrepareTriangle(t[k], toWorld, shifted);
        apart = Weaker(apart, test(t[k], gap));
        if (apart == Apart::kUnknown) return apart;
      }
    }
  }
  return apart;
}

// The radius (m) of a ball, or of an upright capsule with its axis's ends (world, m); zero
// for any other shape.
float RoundShape(const btCollisionObject& object, btVector3& low, btVector3& high) {
  const btCollisionShape* shape = object.getCollisionShape();
  low = high = object.getWorldTransform().getOrigin();
  if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) return static_cast<const btSphereShape*>(shape)->getRadius();
  if (shape->getShapeType() != CAPSULE_SHAPE_PROXYTYPE) return 0;
  const auto* capsule = static_cast<const btCapsuleShape*>(shape);
  if (capsule->getUpAxis() != 1 || !(object.getWorldTransform().getBasis().getColumn(1) == btVector3(0, 1, 0))) return 0;
  low -= btVector3(0, capsule->getHalfHeight(), 0);
  high += btVector3(0, capsule->getHalfHeight(), 0);
  return capsule->getRadius();
}

// A ball or an upright capsule, farther from the capsule's axis than the two radii: standing,
// and all the way up.
Apart RoundApart(const btCollisionObject& object, const StartCapsule& c) {
  btVector3 low, high;
  const float radius = RoundShape(object, low, high);
  if (!(radius > 0)) return Apart::kUnknown;
  const float reach = c.radius + radius + kClear;
  if (SegmentsApart(c.low, c.top, low, high) > reach) return Apart::kRising;
  if (SegmentsApart(c.low, c.high, low, high) > reach) return Apart::kStanding;
  return Apart::kUnknown;
}

// An upright capsule moved straight across: its axis's ends where it starts and where it
// ends, its radius and the box of its way (world, m).
struct AcrossCapsule {
  btVector3 ends[4];
  float radius = 0;
  btVector3 lo{0, 0, 0}, hi{0, 0, 0};
};

// A kept triangle beside the way's box, wholly below it, or with its plane clear of the axis
// all along the way (its distance changes linearly, so the ends of the axis at both ends
// bound it): kRising, as apart all along; else kUnknown.
Apart TriangleApartAcross(const TerrainTriangle& t, const AcrossCapsule& c, float gap) {
  if (t.hi[0] < c.lo.x() - gap || t.lo[0] > c.hi.x() + gap || t.hi[1] < c.lo.z() - gap || t.lo[1] > c.hi.z() + gap ||
      std::max({t.world[0].y(), t.world[1].y(), t.world[2].y()}) < c.lo.y() - gap)
    return Apart::kRising;
  if (!t.planar) return Apart::kUnknown;
  const float reach = c.radius + gap;
  bool above = true, below = true;
  for (const btVector3& end : c.ends) {
    const float d = t.normal.dot(end - t.world[0]);
    above = above && d > reach;
    below = below && d < -reach;
  }
  return above || below ? Apart::kRising : Apart::kUnknown;
}

}  // namespace

namespace {

// The capsule moved straight across from `from` to `to` (centres at one height, world, m).
AcrossCapsule AcrossOf(const btCapsuleShape& upright, Vec3 from, Vec3 to) {
  AcrossCapsule c;
  const btVector3 a = ToBt(from), b = ToBt(to), axis(0, upright.getHalfHeight(), 0);
  c.ends[0] = a - axis;
  c.ends[1] = a + axis;
  c.ends[2] = b - axis;
  c.ends[3] = b + axis;
  c.radius = upright.getRadius();
  // The boxes of the capsule at both ends, as an upright capsule's box is made.
  const btVector3 extent(c.radius, c.radius + upright.getHalfHeight(), c.radius);
  c.lo = a;
  c.lo.setMin(b);
  c.hi = a;
  c.hi.setMax(b);
  c.lo -= extent;
  c.hi += extent;
  return c;
}

// A ball's or an upright capsule's shadow farther from the way's than the two radii.
bool RoundApartAcross(const btCollisionObject& object, const AcrossCapsule& c) {
  btVector3 low, high;
  const float radius = RoundShape(object, low, high);
  const btVector3 at(low.x(), 0, low.z());
  const btVector3 a(c.ends[0].x(), 0, c.ends[0].z()), b(c.ends[2].x(), 0, c.ends[2].z());
  return radius > 0 && SegmentsApart(a, b, at, at) > c.radius + radius + kClear;
}

const btCapsuleShape* UprightCapsuleOf(const ColliderProxy& capsule) {
  const btCollisionShape* shape = capsule.shape.shape.get();
  if (!shape || shape->getShapeType() != CAPSULE_SHAPE_PROXYTYPE) return nullptr;
  const auto* upright = static_cast<const btCapsuleShape*>(shape);
  return upright->getUpAxis() == 1 ? upright : nullptr;
}

}  // namespace

// Only what the broadphase would hand either test is looked at, with a centimetre to spare.
// The way across, when asked for, is looked at in the same walk over what is near.
Apart StartApart(WorldImpl& world, const ColliderProxy& capsule, Vec3 center, float rise, WayAcross* across) {
  const btCapsuleShape* upright = UprightCapsuleOf(capsule);
  if (!upright) return Apart::kUnknown;
  StartCapsule c;
  const btVector3 at = ToBt(center), axis(0, upright->getHalfHeight(), 0);
  c.low = at - axis;
  c.high = at + axis;
  c.top = c.high + btVector3(0, std::max(rise, 0.0f), 0);
  c.radius = upright->getRadius();
  const btVector3 extent(c.radius, c.radius + upright->getHalfHeight(), c.radius);
  c.lo = at - extent;
  c.hi = at + extent;
  const btVector3 spare(0.01f, 0.01f, 0.01f);
  const btDbvtVolume standing = btDbvtVolume::FromMM(c.lo - spare, c.hi + spare);
  const btDbvtVolume rising = btDbvtVolume::FromMM(c.lo - spare, c.hi + spare + btVector3(0, std::max(rise, 0.0f), 0));
  // The way across, its box and the box of all that is looked at.
  const bool withWay = across && across->from.y == across->to.y;
  const AcrossCapsule w = withWay ? AcrossOf(*upright, across->from, across->to) : AcrossCapsule{};
  bool wayClear = withWay;
  const btDbvtVolume way = btDbvtVolume::FromMM(w.lo - spare, w.hi + spare);
  btVector3 lo = c.lo, hi = c.hi + btVector3(0, std::max(rise, 0.0f), 0);
  if (withWay) {
    lo.setMin(w.lo);
    hi.setMax(w.hi);
  }
  Apart apart = Apart::kRising;
  for (const btDbvtNode* leaf : world.NearbyLeaves()) {
    const bool onRise = Intersect(leaf->volume, rising), onWay = withWay && Intersect(leaf->volume, way);
    if (!onRise && !onWay) continue;
    const auto& object =
        *static_cast<const btCollisionObject*>(static_cast<const btBroadphaseProxy*>(leaf->data)->m_clientObject);
    Apart one = Apart::kRising;
    if (object.getCollisionShape()->getShapeType() == TERRAIN_SHAPE_PROXYTYPE) {
      // The way is only taken from the top of a rise shown free: once that fails, it is not
      // looked at further.
      const auto test = [&](const TerrainTriangle& t, float gap) {
        const Apart start = onRise ? TriangleApart(t, c, gap) : Apart::kRising;
        if (start != Apart::kRising) wayClear = false;
        if (wayClear && onWay && TriangleApartAcross(t, w, gap) != Apart::kRising) wayClear = false;
        return start;
      };
      one = TerrainApart(world, object, lo, hi, test);
      // A walk given up part of the way has not shown the way across either.
      if (one == Apart::kUnknown) wayClear = false;
    } else {
      if (onRise) one = RoundApart(object, c);
      if (wayClear && onWay && !RoundApartAcross(object, w)) wayClear = false;
    }
    // What the capsule standing does not reach only bars the rise.
    if (one == Apart::kUnknown && !Intersect(leaf->volume, standing)) one = Apart::kStanding;
    apart = Weaker(apart, one);
    if (apart != Apart::kRising) wayClear = false;
    if (apart == Apart::kUnknown) break;
  }
  if (across) across->clear = wayClear;
  return apart;
}

bool AcrossApart(WorldImpl& world, const ColliderProxy& capsule, Vec3 from, Vec3 to) {
  const btCapsuleShape* upright = UprightCapsuleOf(capsule);
  if (!upright || from.y != to.y) return false;
  const AcrossCapsule c = AcrossOf(*upright, from, to);
  const btVector3 spare(0.01f, 0.01f, 0.01f);
  const btDbvtVolume way = btDbvtVolume::FromMM(c.lo - spare, c.hi + spare);
  for (const btDbvtNode* leaf : world.NearbyLeaves()) {
    if (!Intersect(leaf->volume, way)) continue;
    const auto& object =
        *static_cast<const btCollisionObject*>(static_cast<const btBroadphaseProxy*>(leaf->data)->m_clientObject);
    if (object.getCollisionShape()->getShapeType() == TERRAIN_SHAPE_PROXYTYPE) {
      const auto test = [&c](const TerrainTriangle& t, float gap) { return TriangleApartAcross(t, c, gap); };
      if (TerrainApart(world, object, c.lo, c.hi, test) != Apart::kRising) return false;
    } else if (!RoundApartAcross(object, c)) {
      return false;
    }
  }
  return true;
}

namespace {

bool SameStillMove(const StillMove& a, const StillMove& b) {
  if (a.start != b.start || a.motion != b.motion || a.grounded != b.grounded || !(a.settings == b.settings) ||
      a.capsule != b.capsule || a.shapeBuilds != b.shapeBuilds || a.bodyRebuilds != b.bodyRebuilds ||
      a.leafCount != b.leafCount)
    return false;
  for (int i = 0; i < a.leafCount; ++i) {
    const StillMove::Leaf &x = a.leaves[i], &y = b.leaves[i];
    if (x.node != y.node || x.object != y.object || x.shape != y.shape || !(x.pose == y.pose) ||
        !(x.scaling == y.scaling) || !(x.box.Mins() == y.box.Mins()) || !(x.box.Maxs() == y.box.Maxs()))
      return false;
  }
  return true;
}

}  // namespace

CharacterMover::Result CharacterMover::Move(Vec3 start, Vec3 motion, bool grounded, StillMove* still) {
  // However the sweeps go, none ends farther from where the push-out leaves the capsule than
  // four slides across, the step up, the rise or fall and the probe below; a query that reaches
  // past what was gathered (after a long push-out) walks the broadphase itself.
  const float reach = 4 * Magnitude(Vec3{motion.x, 0, motion.z}) + std::max(settings_.stepOffset, 0.0f) +
                      std::abs(motion.y) + 2 * skin_;
  constexpr float kSpare = 0.05f;  // m
  const NearbyForMove nearby(world_, capsule_, start, reach + kSpare);
  // A standing move among what it stood among last time comes out as it did; the capsule is
  // still placed where the push-out would test it, so the broadphase sees the same moves.
  // Only a move with no part across is kept, so only such a move reads what decided it.
  const bool across = motion.x != 0 || motion.z != 0;
  std::optional<StillMove> seen;
  if (still && !across) seen.emplace();
  const bool readable = seen && ReadStillMove(world_, capsule_, settings_, start, motion, grounded, *seen);
  if (readable && still->valid && SameStillMove(*seen, *still)) {
    world_.PlaceCharacter(capsule_, start);
    return still->result;
  }
  const bool sideways = SqrMagnitude(Vec3{motion.x, 0, motion.z}) > 0;
  const bool stepping = grounded && settings_.stepOffset > 0 && sideways;
  // A capsule shown apart from everything near needs no push-out, and, shown so for rising
  // too, no sweep for its step up: either would find nothing. The first way across, from the
  // top of such a step, is looked at in the same walk. The capsule is still placed where the
  // push-out would test it.
  const float up = (stepping ? settings_.stepOffset : 0) + std::max(motion.y, 0.0f);
  firstWay_ = WayAcross{};
  firstWay_.from = start;
  if (up > 0) firstWay_.from.y += up;
  firstWay_.to = firstWay_.from + Vec3{motion.x, 0, motion.z};
  const Apart apart = capsule_.object && capsule_.objectInWorld
                          ? StartApart(world_, capsule_, start, up, sideways ? &firstWay_ : nullptr)
                          : Apart::kUnknown;
  if (apart != Apart::kUnknown) {
    world_.PlaceCharacter(capsule_, start);
    from_ = start;
  } else {
    from_ = world_.RecoverCharacter(capsule_, start);
  }
  startApart_ = apart != Apart::kUnknown;
  risesFree_ = apart == Apart::kRising;
  firstWay_.clear = firstWay_.clear && risesFree_;
  horizontal_ = Vec3{motion.x, 0, motion.z};
  rise_ = motion.y;
  feet_ = from_.y - settings_.feetBelowCenter;
  Result result = Attempt(stepping ? settings_.stepOffset : 0);
  // A step that lands nowhere or on a slope too steep is undone: walk without it.
  if (stepping && (!result.landed || !result.walkable)) result = Attempt(0);
  if (readable && from_ == start) {
    *still = *seen;
    still->valid = true;
    still->result = result;
  } else if (still) {
    still->valid = false;
  }
  return result;
}

CharacterMover::Result CharacterMover::Attempt(float step) const {
  Result result;
  Vec3 pos = from_;
  const float climbed = StepUp(pos, step, result);
  SlideAcross(pos, result);
  SnapDown(pos, climbed, step, result);
  result.end = pos;
  return result;
}

float CharacterMover::StepUp(Vec3& pos, float step, Result& result) const {
  const float up = step + std::max(rise_, 0.0f);
  if (!(up > 0)) return 0;
  const auto hit = risesFree_ ? WorldImpl::SweepHit{} : Sweep(pos, pos + vec::kUp * up);
  const float go = hit.hit ? std::max(0.0f, hit.fraction * up - skin_) : up;
  pos.y += go;
  if (hit.hit && rise_ > 0) result.flags |= CollisionFlags::kAbove;
  return std::min(go, step);
}

// A walkable slope turns the motion up along it; a wall takes away the part into it and
// never lifts.
void CharacterMover::SlideAcross(Vec3& pos, Result& result) const {
  Vec3 remaining = horizontal_;
  for (int i = 0; i < 4 && SqrMagnitude(remaining) > 1e-12f; ++i) {
    const float length = Magnitude(remaining);
    // From a start shown apart, the first way across is within what the move gathered.
    const bool apart = i == 0 && startApart_ &&
                       ((firstWay_.clear && pos == firstWay_.from && pos + remaining == firstWay_.to) ||
                        AcrossApart(world_, capsule_, pos, pos + remaining));
    const auto hit = apart ? WorldImpl::SweepHit{} : Sweep(pos, pos + remaining);
    if (!hit.hit) {
      pos += remaining;
      return;
    }
    const float travel = std::max(0.0f, hit.fraction * length - skin_);
    pos += remaining * (travel / length);
    const Vec3 left = remaining * (1 - travel / length);
    if (hit.normal.y >= walkableY_) {
      remaining = ProjectOnPlane(left, hit.normal);
    } else {
      result.flags |= CollisionFlags::kSides;
      const Vec3 across = Normalized(Vec3{hit.normal.x, 0, hit.normal.z});
      remaining = across == vec::kZero ? vec::kZero : ProjectOnPlane(left, across);
      remaining.y = std::min(remaining.y, 0.0f);
    }
  }
}

// When not rising, it looks a little further down, so that standing still still finds the
// ground it stands on.
void CharacterMover::SnapDown(Vec3& pos, float climbed, float step, Result& result) const {
  const float down = climbed + std::max(-rise_, 0.0f);
  const float probe = down + (rise_ <= 0 ? 2 * skin_ : 0);
  if (!(probe > 0)) return;
  const auto hit = Sweep(pos, pos - vec::kUp * probe);
  if (!hit.hit) {
    pos.y -= down;
    return;
  }
  const float gap = hit.fraction * probe - skin_;
  pos.y -= std::min(gap, down);
  result.landed = true;
  result.walkable = hit.normal.y >= walkableY_;
  // Resting on an edge tilts the contact normal; the face just past the edge decides (for
  // edges no higher than the step).
  if (!result.walkable && SqrMagnitude(horizontal_) > 0 && hit.point.y - feet_ <= step + skin_)
    result.walkable = WalkableBeyond(hit.point);
  if (rise_ <= 0 && hit.normal.y > 0.05f) result.flags |= CollisionFlags::kBelow;
}

bool CharacterMover::WalkableBeyond(Vec3 edgePoint) const {
  const Vec3 ahead = edgePoint + Normalized(horizontal_) * 0.01f;
  return world_.SurfaceNormalBelow(capsule_, ahead).y >= walkableY_;
}

WorldImpl::SweepHit CharacterMover::Sweep(Vec3 from, Vec3 to) const {
  return world_.SweepCharacter(capsule_, from, to);
}

}  // namespace rt::phys
