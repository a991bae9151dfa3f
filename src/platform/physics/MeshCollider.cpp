/*
 * Holds a triangle mesh or a point cloud for a convex hull, and describes it to the world by
 * pointer. Each setter replaces both vectors and the kind, then raises the revision.
 */
#include "platform/physics/MeshCollider.h"

namespace rt {

RT_REGISTER(MeshCollider) {
  t.Field<&MeshCollider::vertices_>("vertices");
  t.Field<&MeshCollider::triangles_>("triangles");
  t.Field<&MeshCollider::convex_>("convex");
}

void MeshCollider::MarkChanged() {
  ++revision_;
  ShapeChanged();
}

// The spans must not view this collider's own vectors, because assign does not allow that.
void MeshCollider::SetMesh(std::span<const Vec3> points, std::span<const int> triangleIndices) {
  vertices_.assign(points.begin(), points.end());
  triangles_.assign(triangleIndices.begin(), triangleIndices.end());
  convex_ = false;
  MarkChanged();
}

void MeshCollider::SetPoints(std::span<const Vec3> points) {
  vertices_.assign(points.begin(), points.end());
  triangles_.clear();
  convex_ = true;
  MarkChanged();
}

ShapeSpec MeshCollider::Shape() const {
  ShapeSpec s;
  s.kind = convex_ ? ShapeSpec::Kind::ConvexHull : ShapeSpec::Kind::TriangleMesh;
  s.points = &vertices_;
  s.indices = &triangles_;
  // Reassigned vectors change size or storage; the setters change the revision besides.
  s.samplesX = static_cast<int>(vertices_.size());
  // For meshes the grid fields carry element counts, so a changed count makes the specs unequal.
  s.samplesZ = static_cast<int>(triangles_.size());
  s.heights = nullptr;
  // The vector pointers above stay equal when contents are overwritten in place; the raised
  // revision_ still makes the spec differ.
  s.revision = revision_ ^ (reinterpret_cast<uintptr_t>(vertices_.data()) << 1) ^
               (reinterpret_cast<uintptr_t>(triangles_.data()) << 17);
  return s;
}

}  // namespace rt
