#pragma once
// A mesh collider (see Collider.h): either the convex hull of its vertices (`convex`), which
// may move with a body, or the triangle mesh itself, for static ground and walls. A triangle
// mesh attached to a body is simulated as its convex hull (with a warning).
//
// The vertices and triangles are fields (for scene files) or set in code with SetMesh /
// SetPoints, which have the shape rebuilt before the next step.

#include "platform/physics/Collider.h"

#include <span>

namespace rt {

class MeshCollider : public Collider {
  RT_COMPONENT(MeshCollider, Collider)
 public:
  const std::vector<Vec3>& vertices() const { return vertices_; }
  const std::vector<int>& triangles() const { return triangles_; }
  bool convex() const { return convex_; }

  // A triangle mesh (every three indices one triangle).
  void SetMesh(std::span<const Vec3> points, std::span<const int> triangleIndices);
  // A convex hull around `points` (sets `convex`).
  void SetPoints(std::span<const Vec3> points);
  // The hull of the vertices (true) or the triangle mesh itself.
  void SetConvex(bool hull) { SetShapeField(convex_, hull); }

  ShapeSpec Shape() const override;

 private:
  void MarkChanged();
  std::vector<Vec3> vertices_;  // object frame (m, before scale)
  std::vector<int> triangles_;  // three vertex indices per triangle
  bool convex_ = false;
  uint64_t revision_ = 0;
};

}  // namespace rt
