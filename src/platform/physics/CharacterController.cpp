/*
 * Moves an upright capsule through the physics world and writes the result straight to the
 * Transform. SimpleMove turns a speed and its own fall speed into one frame's motion and hands it
 * to Move, which lets CharacterMover resolve collisions. The grounded state left by one Move feeds
 * the next one and decides when the fall speed resets.
 */
#include "platform/physics/CharacterController.h"

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/internal/CharacterMover.h"
#include "platform/physics/internal/WorldImpl.h"

#include <algorithm>

namespace rt {

RT_REGISTER(CharacterController) {
  RT_FIELD(radius);
  RT_FIELD(height);
  RT_FIELD(center);
  RT_FIELD(stepOffset);
  RT_FIELD(slopeLimit);
  RT_FIELD(skinWidth);
  RT_FIELD(minMoveDistance);
}

CharacterController::CharacterController() : still_(std::make_unique<phys::StillMove>()) {}
CharacterController::~CharacterController() = default;

ShapeSpec CharacterController::Shape() const {
  ShapeSpec s;
  s.kind = ShapeSpec::Kind::Capsule;
  s.center = center;
  s.radius = radius;
  s.height = height;
  s.direction = 1;
  return s;
}

int CharacterController::Move(Vec3 motion) {
  Transform& t = transform();
  const float dt = Engine::Current().DeltaTime();
  phys::ColliderProxy* p = Proxy();
  // Flush takes up pending changes and may replace or drop the proxy, so the pointer is fetched
  // again.
  if (p) p->world->Flush();
  p = Proxy();
  if (!p || !p->object || !p->objectInWorld) {
    // Not in the physics world (or no valid capsule): nothing to collide with.
    t.SetPosition(t.Position() + motion);
    velocity_ = dt > 0 ? motion / dt : vec::kZero;
    grounded_ = false;
    return flags_ = CollisionFlags::kNone;
  }
  // Flags and grounded state stay those of the last full move; only the velocity is cleared.
  if (Magnitude(motion) < minMoveDistance) {
    velocity_ = vec::kZero;
    return flags_;
  }
  phys::CharacterMover::Settings settings;
  settings.stepOffset = stepOffset;
  settings.slopeLimit = slopeLimit;
  settings.skinWidth = skinWidth;
  // Height 2 and radius 0.5 give 1 m; height 0.6 gives 0.5, since the caps alone reach that far.
  settings.feetBelowCenter = std::max(height * 0.5f, radius);
  phys::WorldImpl& world = *p->world;
  const Vec3 start = t.Position() + center;
  const phys::CharacterMover::Result result = phys::CharacterMover(world, *p, settings).Move(start, motion, grounded_, still_.get());

  // Placed after its object moved, so that the step sees the object where the capsule is.
  t.SetPosition(result.end - center);
  world.PlaceCharacter(*p, result.end);
  // Measured from the distance covered, so a blocked move reports less than was asked for.
  velocity_ = dt > 0 ? (result.end - start) / dt : vec::kZero;
  grounded_ = (result.flags & CollisionFlags::kBelow) != 0;
  flags_ = result.flags;
  return flags_;
}

bool CharacterController::SimpleMove(Vec3 speed) {
  const float dt = Engine::Current().DeltaTime();
  const PhysicsWorld* world = Engine::Current().Find<PhysicsWorld>();
  const float gravity = world ? world->Gravity().y : -9.81f;
  // Gravity is still added on the ground, pressing the capsule down: at 1/60 s the speed is
  // -0.1635 m/s and the motion about -0.0027 m, above the default minMoveDistance.
  if (grounded_) fallSpeed_ = 0;
  fallSpeed_ += gravity * dt;
  Move(Vec3{speed.x * dt, fallSpeed_ * dt, speed.z * dt});
  if (grounded_) fallSpeed_ = 0;
  return grounded_;
}

}  // namespace rt
