#pragma once
// A character mover: an upright capsule that game code moves with Move or SimpleMove. It
// slides along walls, climbs steps up to stepOffset and slopes up to slopeLimit, and is not
// pushed by anything. It is a collider, so rays, overlaps and triggers see it, and dynamic
// bodies bump into it as into a kinematic body.
//
// It moves its Transform at once (no fixed step is needed); the capsule stays upright
// whatever the object's rotation. It must not share its object with a Rigidbody.

#include "platform/physics/Collider.h"

#include <memory>

namespace rt::phys {
struct StillMove;
}

namespace rt {

// What the last Move touched.
namespace CollisionFlags {
inline constexpr int kNone = 0;
inline constexpr int kSides = 1 << 0;
inline constexpr int kAbove = 1 << 1;
inline constexpr int kBelow = 1 << 2;
}  // namespace CollisionFlags

class CharacterController : public Collider {
  RT_COMPONENT(CharacterController, Collider)
 public:
  CharacterController();
  ~CharacterController() override;

  float radius = 0.5f;              // m
  float height = 2;                 // full height including the caps (m)
  Vec3 center{0, 0, 0};             // capsule centre (m, object frame, not rotated)
  float stepOffset = 0.3f;          // tallest step climbed without jumping (m)
  float slopeLimit = 45;            // steepest walkable slope (degrees from level)
  float skinWidth = 0.02f;          // gap kept to surfaces (m)
  float minMoveDistance = 0.0001f;  // shorter moves are ignored (m)

  // Moves by `motion` (m, world), sliding along what it hits. Returns CollisionFlags bits.
  int Move(Vec3 motion);
  // Moves at `speed` (m/s, world; y ignored) for this frame's delta time with gravity
  // added; returns whether it stands on the ground afterwards.
  bool SimpleMove(Vec3 speed);

  bool isGrounded() const { return grounded_; }
  int collisionFlags() const { return flags_; }
  Vec3 velocity() const { return velocity_; }  // of the last move (m/s, world)

  ShapeSpec Shape() const override;

 private:
  bool grounded_ = false;
  int flags_ = CollisionFlags::kNone;
  Vec3 velocity_{0, 0, 0};
  float fallSpeed_ = 0;  // SimpleMove's vertical speed (m/s, + up)
  // The last move that stood still, so that standing on does not search the world again;
  // made with the component, so that no frame allocates it.
  std::unique_ptr<phys::StillMove> still_;
};

}  // namespace rt
