#include "platform/physics/MeshCollider.h"

namespace rt {

RT_REGISTER(MeshCollider) {
  RT_FIELD(vertices);
  RT_FIELD(triangles);
  RT_FIELD(convex);
}

void MeshCollider::SetMesh(std::span<const Vec3> points, std::span<const int> triangleIndices) {
  vertices.assign(points.begin(), points.end());
  triangles.assign(triangleIndices.begin(), triangleIndices.end());
  convex = false;
  MarkChanged();
}

void MeshCollider::SetPoints(std::span<const Vec3> points) {
  vertices.assign(points.begin(), points.end());
  triangles.clear();
  convex = true;
  MarkChanged();
}

ShapeSpec MeshCollider::Shape() const {
  ShapeSpec s;
  s.kind = convex ? ShapeSpec::Kind::ConvexHull : ShapeSpec::Kind::TriangleMesh;
  s.points = &vertices;
  s.indices = &triangles;
  // Reassigned vectors change size or storage; in-place edits need MarkChanged.
  s.samplesX = static_cast<int>(vertices.size());
  s.samplesZ = static_cast<int>(triangles.size());
  s.heights = nullptr;
  s.revision = revision_ ^ (reinterpret_cast<uintptr_t>(vertices.data()) << 1) ^
               (reinterpret_cast<uintptr_t>(triangles.data()) << 17);
  return s;
}

}  // namespace rt
