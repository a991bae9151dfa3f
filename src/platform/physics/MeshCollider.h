#pragma once
// A mesh collider (see Collider.h): either the convex hull of its vertices (`convex`), which
// may move with a body, or the triangle mesh itself, for static ground and walls. A triangle
// mesh attached to a body is simulated as its convex hull (with a warning).
//
// The vertices and triangles are fields (for scene files) or set in code with SetMesh /
// SetPoints. After changing the vectors in place, call MarkChanged so the shape is rebuilt.

#include "platform/physics/Collider.h"

#include <span>

namespace rt {

class MeshCollider : public Collider {
  RT_COMPONENT(MeshCollider, Collider)
 public:
  std::vector<Vec3> vertices;  // object frame (m, before scale)
  std::vector<int> triangles;  // three vertex indices per triangle
  bool convex = false;

  // A triangle mesh (every three indices one triangle).
  void SetMesh(std::span<const Vec3> points, std::span<const int> triangleIndices);
  // A convex hull around `points` (sets `convex`).
  void SetPoints(std::span<const Vec3> points);
  void MarkChanged() { ++revision_; }

  ShapeSpec Shape() const override;

 private:
  uint64_t revision_ = 0;
};

}  // namespace rt
