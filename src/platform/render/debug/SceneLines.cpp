/*
 * Turns each object's enabled colliders and navigation agents into coloured world-space segments
 * appended to a DebugLines. A collider is first reduced to its shape and a Placement, and the
 * shape's kind picks the helper: boxes go edge by edge, while spheres and capsules are built from
 * arcs. Paths skip the helpers and join the corners that the navigation system writes into a
 * scratch vector shared by all agents.
 */
#include "platform/render/debug/SceneLines.h"

#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavSystem.h"
#include "platform/physics/Collider.h"
#include "platform/render/DebugLines.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace rt {

namespace {

constexpr int kCircleSegments = 24;

// A shape's frame in the world: its object's position and rotation, and the scale the physics
// world gives its sizes.
struct Placement {
  Vec3 origin;
  Quat rotation;
  Vec3 scale;  // absolute values
  // Scales before rotating, so the scale acts along the object's own axes.
  Vec3 operator()(Vec3 local) const { return origin + rotation * (local * scale); }
};

void AddBox(DebugLines& lines, const Placement& at, Vec3 centre, Vec3 size, Color colour) {
  const Vec3 half = size * 0.5f;
  std::array<Vec3, 8> corner;
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of the index pick the side on x, y and z: corner 5 (binary 101) is +x, -y,
    // +z.
    const Vec3 sign{(i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f};
    corner[static_cast<size_t>(i)] = at(centre + half * sign);
  }
  // Corners that differ in one bit share an edge.
  for (int i = 0; i < 8; ++i) {
    for (int bit : {1, 2, 4}) {
      // Drawing only from the end whose bit is clear adds each edge once: 8 corners times 3 bits,
      // halved, gives 12.
      if ((i & bit) == 0) lines.Add(corner[static_cast<size_t>(i)], corner[static_cast<size_t>(i | bit)], colour);
    }
  }
}

// The arc about `centre` (world) of `radius` in the plane of the unit vectors `u` and `v`, from
// `from` to `to` radians measured from `u` towards `v`.
void AddArc(DebugLines& lines, Vec3 centre, Vec3 u, Vec3 v, float radius, float from, float to, Color colour) {
  // A half circle gets 24 * pi / (2 * pi) = 12 steps; the minimum of 2 keeps a tiny arc from
  // collapsing to its chord.
  const int steps = std::max(2, static_cast<int>(std::ceil(kCircleSegments * (to - from) / (2 * kPi))));
  Vec3 last = centre + radius * (std::cos(from) * u + std::sin(from) * v);
  for (int i = 1; i <= steps; ++i) {
    const float angle = from + (to - from) * static_cast<float>(i) / static_cast<float>(steps);
    const Vec3 next = centre + radius * (std::cos(angle) * u + std::sin(angle) * v);
    lines.Add(last, next, colour);
    last = next;
  }
}

void AddCapsule(DebugLines& lines, const Placement& at, const ShapeSpec& shape, Color colour) {
  const int axis = std::clamp(shape.direction, 0, 2);
  const int a = (axis + 1) % 3, b = (axis + 2) % 3;
  // The larger cross-axis scale keeps the caps round under uneven scaling.
  const float radius = shape.radius * std::max(at.scale[a], at.scale[b]);
  // The height counts the caps, so this is the distance from the centre to a cap's centre: height
  // 2 and radius 0.5 at scale 1 give 0.5. A height below the diameter gives 0, leaving a sphere.
  const float half = std::max(0.0f, shape.height * at.scale[axis] * 0.5f - radius);
  Vec3 along{0, 0, 0}, first{0, 0, 0}, second{0, 0, 0};
  along[axis] = 1;
  first[a] = 1;
  second[b] = 1;
  // Rotated but never scaled, the axes stay unit length, as AddArc needs.
  along = at.rotation * along;
  first = at.rotation * first;
  second = at.rotation * second;
  const Vec3 centre = at.origin + at.rotation * (shape.center * at.scale);
  const Vec3 top = centre + along * half, bottom = centre - along * half;
  AddArc(lines, top, first, second, radius, 0, 2 * kPi, colour);
  AddArc(lines, bottom, first, second, radius, 0, 2 * kPi, colour);
  for (const Vec3 side : {first, -first, second, -second})
    lines.Add(top + side * radius, bottom + side * radius, colour);
  // The caps: half circles over each end, in the two planes through the axis.
  for (const Vec3 side : {first, second}) {
    // From 0 to pi the arc runs from `side` over `along` to -`side`, so it bulges outwards; the
    // bottom cap negates `along` for the same reason.
    AddArc(lines, top, side, along, radius, 0, kPi, colour);
    AddArc(lines, bottom, side, -along, radius, 0, kPi, colour);
  }
}

void AddCollider(DebugLines& lines, const Collider& collider) {
  const ShapeSpec shape = collider.Shape();
  // The trigger test comes first, so a trigger on a moving body is yellow.
  const Color colour = collider.isTrigger()           ? SceneLines::kTrigger
                       : collider.attachedRigidbody() ? SceneLines::kMoving
                                                      : SceneLines::kStatic;
  const Transform& t = collider.transform();
  const Placement at{t.Position(), t.Rotation(), glm::abs(t.LossyScale())};
  switch (shape.kind) {
    case ShapeSpec::Kind::Box:
      AddBox(lines, at, shape.center, shape.size, colour);
      break;
    case ShapeSpec::Kind::Sphere: {
      const float radius = shape.radius * std::max({at.scale.x, at.scale.y, at.scale.z});
      const Vec3 centre = at(shape.center);
      const Vec3 x = at.rotation * vec::kRight, y = at.rotation * vec::kUp, z = at.rotation * vec::kForward;
      AddArc(lines, centre, x, y, radius, 0, 2 * kPi, colour);
      AddArc(lines, centre, y, z, radius, 0, 2 * kPi, colour);
      AddArc(lines, centre, z, x, radius, 0, 2 * kPi, colour);
      break;
    }
    case ShapeSpec::Kind::Capsule:
      AddCapsule(lines, at, shape, colour);
      break;
    case ShapeSpec::Kind::ConvexHull:
    case ShapeSpec::Kind::TriangleMesh: {
      const Bounds box = collider.bounds();
      // These bounds are already in world space, hence the identity placement. Only all-zero
      // extents are skipped; a flat box is still drawn.
      if (box.extents != vec::kZero)
        AddBox(lines, Placement{vec::kZero, Quat{1, 0, 0, 0}, vec::kOne}, box.center, box.Size(), colour);
      break;
    }
    case ShapeSpec::Kind::HeightField:
    case ShapeSpec::Kind::None:
      break;
  }
}

}  // namespace

void SceneLines::Add(Engine& engine, DebugLines& lines) {
  if (!lines.Shown()) return;
  // One pointer to capture keeps the visitor inside std::function's own storage.
  struct Visit {
    DebugLines& lines;
    NavSystem* nav;
    std::vector<Vec3>& corners;
  } visit{lines, engine.Find<NavSystem>(), corners_};
  engine.ForEachObject([v = &visit](GameObject& object) {
    for (const auto& component : object.Components()) {
      if (auto* collider = dynamic_cast<const Collider*>(component.get()); collider && collider->IsActiveAndEnabled()) {
        AddCollider(v->lines, *collider);
      } else if (auto* agent = dynamic_cast<const NavMeshAgent*>(component.get());
                 agent && v->nav && agent->IsActiveAndEnabled()) {
        v->nav->PathCorners(*agent, v->corners);
        const Vec3 lift{0, kPathLift, 0};
        // Starting at 1 pairs each corner with the one before it, so an empty or single-corner
        // path draws nothing.
        for (size_t i = 1; i < v->corners.size(); ++i)
          v->lines.Add(v->corners[i - 1] + lift, v->corners[i] + lift, kPath);
      }
    }
    return true;
  });
}

}  // namespace rt
