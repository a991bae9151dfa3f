#include "platform/physics/CharacterController.h"

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/internal/WorldImpl.h"

#include <algorithm>
#include <cmath>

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

ShapeSpec CharacterController::Shape() const {
  ShapeSpec s;
  s.kind = ShapeSpec::Kind::Capsule;
  s.center = center;
  s.radius = radius;
  s.height = height;
  s.direction = 1;
  return s;
}

namespace {

struct Attempt {
  Vec3 end{0, 0, 0};
  int flags = CollisionFlags::kNone;
  bool landed = false;    // the down pass found ground
  bool walkable = false;  // ... no steeper than the slope limit
};

}  // namespace

int CharacterController::Move(Vec3 motion) {
  Transform& t = transform();
  const float dt = Engine::Current().DeltaTime();
  phys::ColliderProxy* p = Proxy();
  if (p) p->world->Flush();
  p = Proxy();
  if (!p || !p->object || !p->objectInWorld) {
    // Not in the physics world (or no valid capsule): nothing to collide with.
    t.SetPosition(t.Position() + motion);
    velocity_ = dt > 0 ? motion / dt : vec::kZero;
    grounded_ = false;
    return flags_ = CollisionFlags::kNone;
  }
  if (Magnitude(motion) < minMoveDistance) {
    velocity_ = vec::kZero;
    return flags_;
  }
  phys::WorldImpl& world = *p->world;
  const Vec3 start = t.Position() + center;
  const Vec3 from = world.RecoverCharacter(*p, start);
  const Vec3 horizontal{motion.x, 0, motion.z};
  const float rise = motion.y;
  const float skin = std::max(skinWidth, 0.001f);
  const float walkableY = std::cos(Clamp(slopeLimit, 0.0f, 90.0f) * kDeg2Rad);
  const float feet = from.y - std::max(height * 0.5f, radius);  // bottom of the capsule (world y)

  // One try at the move: up by the step (and any rise), across with sliding, then down by
  // the step (and any fall) onto the ground.
  auto attempt = [&](float step) {
    Attempt a;
    Vec3 pos = from;
    float climbed = 0;
    const float up = step + std::max(rise, 0.0f);
    if (up > 0) {
      const auto hit = world.SweepCharacter(*p, pos, pos + vec::kUp * up);
      const float go = hit.hit ? std::max(0.0f, hit.fraction * up - skin) : up;
      pos.y += go;
      climbed = std::min(go, step);
      if (hit.hit && rise > 0) a.flags |= CollisionFlags::kAbove;
    }
    Vec3 remaining = horizontal;
    for (int i = 0; i < 4 && SqrMagnitude(remaining) > 1e-12f; ++i) {
      const float length = Magnitude(remaining);
      const auto hit = world.SweepCharacter(*p, pos, pos + remaining);
      if (!hit.hit) {
        pos += remaining;
        break;
      }
      const float travel = std::max(0.0f, hit.fraction * length - skin);
      pos += remaining * (travel / length);
      const Vec3 left = remaining * (1 - travel / length);
      if (hit.normal.y >= walkableY) {
        remaining = ProjectOnPlane(left, hit.normal);  // up a walkable slope
      } else {
        a.flags |= CollisionFlags::kSides;
        const Vec3 across = Normalized(Vec3{hit.normal.x, 0, hit.normal.z});
        remaining = across == vec::kZero ? vec::kZero : ProjectOnPlane(left, across);
        remaining.y = std::min(remaining.y, 0.0f);  // a wall never lifts
      }
    }
    const float down = climbed + std::max(-rise, 0.0f);
    // When not rising, look a little further down so standing still still finds the ground.
    const float probe = down + (rise <= 0 ? 2 * skin : 0);
    if (probe > 0) {
      const auto hit = world.SweepCharacter(*p, pos, pos - vec::kUp * probe);
      if (hit.hit) {
        const float gap = hit.fraction * probe - skin;
        pos.y -= std::min(gap, down);
        a.landed = true;
        a.walkable = hit.normal.y >= walkableY;
        if (!a.walkable && SqrMagnitude(horizontal) > 0 && hit.point.y - feet <= step + skin) {
          // Resting on an edge tilts the contact normal; the face just past the edge decides
          // (for edges no higher than the step).
          const Vec3 ahead = hit.point + Normalized(horizontal) * 0.01f;
          a.walkable = world.SurfaceNormalBelow(*p, ahead).y >= walkableY;
        }
        if (rise <= 0 && hit.normal.y > 0.05f) a.flags |= CollisionFlags::kBelow;
      } else {
        pos.y -= down;
      }
    }
    a.end = pos;
    return a;
  };

  const bool stepping = grounded_ && stepOffset > 0 && SqrMagnitude(horizontal) > 0;
  Attempt result = attempt(stepping ? stepOffset : 0);
  // A step that lands nowhere or on a slope too steep is undone: walk without it.
  if (stepping && (!result.landed || !result.walkable)) result = attempt(0);

  world.PlaceCharacter(*p, result.end);
  t.SetPosition(result.end - center);
  world.PlaceCharacter(*p, result.end);
  velocity_ = dt > 0 ? (result.end - start) / dt : vec::kZero;
  grounded_ = (result.flags & CollisionFlags::kBelow) != 0;
  flags_ = result.flags;
  return flags_;
}

bool CharacterController::SimpleMove(Vec3 speed) {
  const float dt = Engine::Current().DeltaTime();
  const PhysicsWorld* world = Engine::Current().Find<PhysicsWorld>();
  const float gravity = world ? world->Gravity().y : -9.81f;
  if (grounded_) fallSpeed_ = 0;
  fallSpeed_ += gravity * dt;
  Move(Vec3{speed.x * dt, fallSpeed_ * dt, speed.z * dt});
  if (grounded_) fallSpeed_ = 0;
  return grounded_;
}

}  // namespace rt
