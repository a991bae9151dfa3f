#pragma once
// Moves a character's capsule through the physics world by sweeps: up by the step height,
// across with sliding along what it meets, then down onto the ground. Internal to the
// physics layer; CharacterController is its one user.
//
// A mover lives for one Move call, on the stack: it holds the world and the capsule's proxy
// for that call only. It only computes where the capsule ends and what it touched; placing
// the capsule and its object there is the caller's. What it keeps across frames is the
// caller's too: a StillMove that lets a character standing where it stood, among
// surroundings that have not changed, repeat its last move's outcome without searching.

#include "platform/physics/CharacterController.h"
#include "platform/physics/internal/WorldImpl.h"

namespace rt::phys {

struct StillMove;

// What can be shown, without searching, of an upright capsule starting a move at `center`
// (world, m) among the leaves the move gathered: nothing; that it overlaps nothing, so that
// its push-out would leave it there; or that as well as that, rising straight up from there
// by `rise` (m) it meets nothing. Each thing near must stand farther off than a contact test
// or a cast could report as touching.
enum class Apart { kUnknown, kStanding, kRising };
// A way straight across (centres at one height, world, m) and whether it is shown to meet
// nothing.
struct WayAcross {
  Vec3 from{0, 0, 0}, to{0, 0, 0};
  bool clear = false;
};
// `across`, when given, is looked at as AcrossApart does, and its `clear` set to match only
// where the start is shown apart for rising too (it is looked at no further once that fails).
Apart StartApart(WorldImpl& world, const ColliderProxy& capsule, Vec3 center, float rise, WayAcross* across = nullptr);
// Whether that capsule, moved straight across from `from` to `to` (centres at one height,
// world, m), is shown to meet nothing on its way.
bool AcrossApart(WorldImpl& world, const ColliderProxy& capsule, Vec3 from, Vec3 to);

class CharacterMover {
 public:
  struct Settings {
    float stepOffset = 0.3f;    // tallest step climbed without jumping (m)
    float slopeLimit = 45;      // steepest walkable slope (degrees from level, 0..90)
    float skinWidth = 0.02f;    // gap kept to surfaces (m; at least 1 mm is kept)
    float feetBelowCenter = 1;  // from the capsule's centre down to its lowest point (m)
    friend bool operator==(const Settings&, const Settings&) = default;
  };

  // Where the capsule ends and what it touched on the way.
  struct Result {
    Vec3 end{0, 0, 0};                  // capsule centre (m, world)
    int flags = CollisionFlags::kNone;  // CollisionFlags bits
    bool landed = false;                // the way down found ground
    bool walkable = false;              // ... no steeper than the slope limit
  };

  CharacterMover(WorldImpl& world, ColliderProxy& capsule, const Settings& settings);

  // Moves the capsule centre from `start` (m, world) by `motion` (m, world), first pushed out
  // of whatever it overlaps. A grounded capsule moving across tries to climb steps. A move
  // with no part across reads and refreshes `still` when given.
  Result Move(Vec3 start, Vec3 motion, bool grounded, StillMove* still = nullptr);

 private:
  // One try at the move, climbing steps up to `step` (m).
  Result Attempt(float step) const;
  // Up by the step and any rise; returns how much of the step it climbed (m).
  float StepUp(Vec3& pos, float step, Result& result) const;
  // Across, sliding along walkable slopes and walls, in at most four sweeps.
  void SlideAcross(Vec3& pos, Result& result) const;
  // Down by what was climbed and any fall, onto the ground when it is within reach.
  void SnapDown(Vec3& pos, float climbed, float step, Result& result) const;
  // Whether the face just past an edge the capsule rests on is walkable.
  bool WalkableBeyond(Vec3 edgePoint) const;
  WorldImpl::SweepHit Sweep(Vec3 from, Vec3 to) const;

  WorldImpl& world_;
  ColliderProxy& capsule_;
  Settings settings_;
  float skin_ = 0;       // m
  float walkableY_ = 0;  // least normal y of a walkable surface
  // The move under way.
  Vec3 from_{0, 0, 0};        // capsule centre after recovery (m, world)
  Vec3 horizontal_{0, 0, 0};  // across part of the motion (m, world)
  float rise_ = 0;            // vertical part of the motion (m, + up)
  float feet_ = 0;            // lowest point of the capsule at the start (world y, m)
  bool startApart_ = false;   // the start is shown to overlap nothing (no push-out)
  WayAcross firstWay_;        // from the top of the step up; clear only when that is free
  bool risesFree_ = false;    // the step up from the start is shown to meet nothing
};

// What decided a move with no part across (a character standing, or falling straight down)
// and what it came to. The move reads nothing but its own inputs, the capsule's shape and
// the leaves it gathered: their objects, shapes, poses and boxes. When all of those are as
// they were, the same move gives the same outcome bit for bit, so it is repeated instead of
// searched for. Only moves whose push-out left the capsule where it started are kept: every
// query of such a move stays inside what it gathered. A new shape or rebuilt body anywhere,
// a compound shape near, or more leaves than are kept, and the move is searched for again.
struct StillMove {
  static constexpr int kMostLeaves = 8;
  // The pointers are only compared with those of the next move, never followed: a leaf,
  // object or shape gone since reads as a different one, and shapes are only ever made new
  // (counted by the world), never changed in place.
  struct Leaf {
    const btDbvtNode* node = nullptr;
    const btCollisionObject* object = nullptr;
    const btCollisionShape* shape = nullptr;
    btTransform pose = btTransform::getIdentity();  // the object's (m, world)
    btVector3 scaling{1, 1, 1};
    btDbvtAabbMm box;  // the leaf's broadphase box (m, world)
  };

  bool valid = false;
  Vec3 start{0, 0, 0};   // capsule centre (m, world)
  Vec3 motion{0, 0, 0};  // m, world
  bool grounded = false;
  CharacterMover::Settings settings;
  const btCollisionShape* capsule = nullptr;
  int64_t shapeBuilds = 0, bodyRebuilds = 0;
  int leafCount = 0;
  Leaf leaves[kMostLeaves];
  CharacterMover::Result result;
};

}  // namespace rt::phys
