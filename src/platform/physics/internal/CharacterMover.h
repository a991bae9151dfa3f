#pragma once
// Moves a character's capsule through the physics world by sweeps: up by the step height,
// across with sliding along what it meets, then down onto the ground. Internal to the
// physics layer; CharacterController is its one user.
//
// A mover lives for one Move call, on the stack: it holds the world and the capsule's proxy
// for that call only and keeps nothing across frames. It only computes where the capsule
// ends and what it touched; placing the capsule and its object there is the caller's.

#include "platform/physics/CharacterController.h"
#include "platform/physics/internal/WorldImpl.h"

namespace rt::phys {

class CharacterMover {
 public:
  struct Settings {
    float stepOffset = 0.3f;    // tallest step climbed without jumping (m)
    float slopeLimit = 45;      // steepest walkable slope (degrees from level, 0..90)
    float skinWidth = 0.02f;    // gap kept to surfaces (m; at least 1 mm is kept)
    float feetBelowCenter = 1;  // from the capsule's centre down to its lowest point (m)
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
  // of whatever it overlaps. A grounded capsule moving across tries to climb steps.
  Result Move(Vec3 start, Vec3 motion, bool grounded);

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
};

}  // namespace rt::phys
