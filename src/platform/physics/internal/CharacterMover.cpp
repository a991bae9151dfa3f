#include "platform/physics/internal/CharacterMover.h"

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
  from_ = world_.RecoverCharacter(capsule_, start);
  horizontal_ = Vec3{motion.x, 0, motion.z};
  rise_ = motion.y;
  feet_ = from_.y - settings_.feetBelowCenter;
  const bool stepping = grounded && settings_.stepOffset > 0 && SqrMagnitude(horizontal_) > 0;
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
  const auto hit = Sweep(pos, pos + vec::kUp * up);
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
    const auto hit = Sweep(pos, pos + remaining);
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
