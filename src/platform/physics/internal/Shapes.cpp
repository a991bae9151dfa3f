#include "platform/physics/internal/Shapes.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace rt::phys {

namespace {

// Hulls keep a thin margin: Bullet grows a hull by its margin, so a large one would make
// hulls visibly fatter than their points.
constexpr btScalar kHullMargin = 0.01f;

btVector3 AbsScale(Vec3 s) {
  return btVector3(std::fabs(s.x), std::fabs(s.y), std::fabs(s.z));
}

void CopyScaledPoints(const std::vector<Vec3>& points, Vec3 scale, std::vector<btScalar>& out) {
  out.clear();
  out.reserve(points.size() * 3);
  for (const Vec3& p : points) {
    out.push_back(p.x * scale.x);
    out.push_back(p.y * scale.y);
    out.push_back(p.z * scale.z);
  }
}

bool BuildHull(const std::vector<btScalar>& xyz, ShapeData& out) {
  const int count = static_cast<int>(xyz.size() / 3);
  if (count < 4) return false;
  auto hull = std::make_unique<btConvexHullShape>(xyz.data(), count, static_cast<int>(3 * sizeof(btScalar)));
  hull->setMargin(kHullMargin);
  hull->optimizeConvexHull();
  hull->recalcLocalAabb();
  btVector3 lo, hi;
  hull->getAabb(btTransform::getIdentity(), lo, hi);
  const btVector3 extent = hi - lo;
  // A hull's volume is not at hand; its box overestimates it by a bounded factor.
  out.volume = std::max(extent.x() * extent.y() * extent.z() * 0.5f, 1e-6f);
  out.halfExtents = extent * 0.5f;
  out.offset.setIdentity();
  out.shape = std::move(hull);
  return true;
}

// The builders below fill `out` (offset already placed at the scaled centre) or say why not.
// `s` is the absolute scale.

bool BuildBox(const ShapeSpec& spec, const btVector3& s, ShapeData& out, std::string& problem) {
  const btVector3 half = btVector3(std::fabs(spec.size.x), std::fabs(spec.size.y), std::fabs(spec.size.z)) * s * 0.5f;
  if (!(half.x() > 0 && half.y() > 0 && half.z() > 0)) {
    problem = "a box needs a size above zero on every axis";
    return false;
  }
  auto box = std::make_unique<btBoxShape>(half);
  // Bullet keeps the margin inside a box; it must not exceed the thinnest side.
  box->setMargin(std::min<btScalar>(0.04f, 0.5f * std::min({half.x(), half.y(), half.z()})));
  out.halfExtents = half;
  out.volume = 8 * half.x() * half.y() * half.z();
  out.shape = std::move(box);
  return true;
}

bool BuildSphere(const ShapeSpec& spec, const btVector3& s, ShapeData& out, std::string& problem) {
  const float r = spec.radius * std::max({s.x(), s.y(), s.z()});
  if (!(r > 0)) {
    problem = "a sphere needs a radius above zero";
    return false;
  }
  out.radius = r;
  out.volume = 4.0f / 3.0f * kPi * r * r * r;
  out.shape = std::make_unique<btSphereShape>(r);
  return true;
}

// The radius scales with the larger of the two scales across the axis, the length with the
// scale along it.
bool BuildCapsule(const ShapeSpec& spec, const btVector3& s, ShapeData& out, std::string& problem) {
  const int axis = std::clamp(spec.direction, 0, 2);
  const float across = axis == 0 ? std::max(s.y(), s.z()) : axis == 1 ? std::max(s.x(), s.z()) : std::max(s.x(), s.y());
  const float r = spec.radius * across;
  const float h = spec.height * s[axis];
  if (!(r > 0)) {
    problem = "a capsule needs a radius above zero";
    return false;
  }
  const float cylinder = std::max(0.0f, h - 2 * r);
  out.radius = r;
  out.halfLength = cylinder * 0.5f;
  out.axis = axis;
  out.volume = kPi * r * r * cylinder + 4.0f / 3.0f * kPi * r * r * r;
  if (axis == 0)
    out.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
  else if (axis == 1)
    out.shape = std::make_unique<btCapsuleShape>(r, cylinder);
  else
    out.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
  return true;
}

// The hull of a mesh's points, scaled one by one (signed) so that it sits where the mesh does.
bool BuildPointHull(const ShapeSpec& spec, Vec3 scale, const char* tooFew, ShapeData& out, std::string& problem) {
  CopyScaledPoints(*spec.points, scale, out.vertices);
  out.offset.setIdentity();
  if (!BuildHull(out.vertices, out)) {
    problem = tooFew;
    return false;
  }
  out.kind = ShapeSpec::Kind::ConvexHull;
  return true;
}

bool BuildConvexMesh(const ShapeSpec& spec, Vec3 scale, ShapeData& out, std::string& problem) {
  if (!spec.points) {
    problem = "a convex mesh needs vertices";
    return false;
  }
  return BuildPointHull(spec, scale, "a convex mesh needs at least four vertices", out, problem);
}

// Copies whole triangles only, refusing an index that names no vertex.
bool CopyTriangles(const std::vector<int>& indices, int vertexCount, std::vector<int>& out, std::string& problem) {
  const size_t triangleCount = indices.size() / 3;
  out.reserve(triangleCount * 3);
  for (size_t i = 0; i < triangleCount * 3; ++i) {
    const int index = indices[i];
    if (index < 0 || index >= vertexCount) {
      problem = "a mesh triangle names vertex " + std::to_string(index) + " of " + std::to_string(vertexCount);
      return false;
    }
    out.push_back(index);
  }
  return true;
}

// A triangle mesh that moves with a body has no inside for Bullet to push against: the hull
// of its points stands in for it.
bool BuildMesh(const ShapeSpec& spec, Vec3 scale, bool forBody, ShapeData& out, std::string& problem) {
  if (!spec.points || !spec.indices) {
    problem = "a mesh needs vertices and triangles";
    return false;
  }
  if (forBody) return BuildPointHull(spec, scale, "a mesh on a body needs at least four vertices", out, problem);
  CopyScaledPoints(*spec.points, scale, out.vertices);
  out.offset.setIdentity();
  const auto vertexCount = static_cast<int>(spec.points->size());
  if (!CopyTriangles(*spec.indices, vertexCount, out.indices, problem)) return false;
  const int triangleCount = static_cast<int>(out.indices.size() / 3);
  if (triangleCount == 0) {
    problem = "a mesh needs at least one triangle";
    return false;
  }
  out.mesh = std::make_unique<btTriangleIndexVertexArray>(triangleCount, out.indices.data(),
                                                          static_cast<int>(3 * sizeof(int)), vertexCount,
                                                          out.vertices.data(), static_cast<int>(3 * sizeof(btScalar)));
  auto shape = std::make_unique<btBvhTriangleMeshShape>(out.mesh.get(), true);
  btVector3 lo, hi;
  shape->getAabb(btTransform::getIdentity(), lo, hi);
  out.halfExtents = (hi - lo) * 0.5f;
  out.volume = 0;
  out.shape = std::move(shape);
  return true;
}

// Heights are fractions of the terrain's height range (size.y); the grid spans size.x by
// size.z from the object's origin. The object's scale does not apply.
bool BuildHeightField(const ShapeSpec& spec, ShapeData& out, std::string& problem) {
  const int nx = spec.samplesX, nz = spec.samplesZ;
  if (nx < 2 || nz < 2 || !spec.heights || spec.heights->size() < static_cast<size_t>(nx) * static_cast<size_t>(nz)) {
    problem = "a terrain needs at least 2 x 2 samples and samplesX * samplesZ heights";
    return false;
  }
  if (!(spec.size.x > 0 && spec.size.z > 0)) {
    problem = "a terrain needs a width and length above zero";
    return false;
  }
  out.heights.resize(static_cast<size_t>(nx) * static_cast<size_t>(nz));
  float lo = 0, hi = 0;
  for (size_t i = 0; i < out.heights.size(); ++i) {
    out.heights[i] = (*spec.heights)[i] * spec.size.y;
    lo = i == 0 ? out.heights[i] : std::min(lo, out.heights[i]);
    hi = i == 0 ? out.heights[i] : std::max(hi, out.heights[i]);
  }
  if (hi - lo < 1e-3f) hi = lo + 1e-3f;  // a flat field still needs a height range
  auto field = std::make_unique<btHeightfieldTerrainShape>(nx, nz, out.heights.data(), lo, hi, 1, false);
  field->setLocalScaling(
      btVector3(spec.size.x / static_cast<float>(nx - 1), 1, spec.size.z / static_cast<float>(nz - 1)));
  // Bullet centres the field on its bounding box; the grid starts at the object's origin.
  out.offset.setIdentity();
  out.offset.setOrigin(btVector3(spec.size.x * 0.5f, (lo + hi) * 0.5f, spec.size.z * 0.5f));
  out.halfExtents = btVector3(spec.size.x * 0.5f, (hi - lo) * 0.5f, spec.size.z * 0.5f);
  out.volume = 0;
  out.shape = std::move(field);
  return true;
}

}  // namespace

bool BuildShape(const ShapeSettings& settings, ShapeData& out, std::string& problem) {
  const ShapeSpec& spec = settings.spec;
  const Vec3 scale = settings.scale;
  out = ShapeData{};
  out.kind = spec.kind;
  out.offset.setIdentity();
  out.offset.setOrigin(btVector3(spec.center.x * scale.x, spec.center.y * scale.y, spec.center.z * scale.z));
  switch (spec.kind) {
    case ShapeSpec::Kind::Box:
      return BuildBox(spec, AbsScale(scale), out, problem);
    case ShapeSpec::Kind::Sphere:
      return BuildSphere(spec, AbsScale(scale), out, problem);
    case ShapeSpec::Kind::Capsule:
      return BuildCapsule(spec, AbsScale(scale), out, problem);
    case ShapeSpec::Kind::ConvexHull:
      return BuildConvexMesh(spec, scale, out, problem);
    case ShapeSpec::Kind::TriangleMesh:
      return BuildMesh(spec, scale, settings.forBody, out, problem);
    case ShapeSpec::Kind::HeightField:
      return BuildHeightField(spec, out, problem);
    case ShapeSpec::Kind::None:
      break;
  }
  problem = "the collider describes no shape";
  return false;
}

btVector3 NearestPointOnShape(const ShapeData& shape, const btTransform& pose, const btVector3& p) {
  const btVector3 local = pose.invXform(p);
  btVector3 nearest;
  switch (shape.kind) {
    case ShapeSpec::Kind::Box: {
      const btVector3& h = shape.halfExtents;
      nearest = btVector3(std::clamp(local.x(), -h.x(), h.x()), std::clamp(local.y(), -h.y(), h.y()),
                          std::clamp(local.z(), -h.z(), h.z()));
      break;
    }
    case ShapeSpec::Kind::Sphere: {
      const btScalar d = local.length();
      nearest = d <= shape.radius ? local : local * (shape.radius / d);
      break;
    }
    case ShapeSpec::Kind::Capsule: {
      btVector3 onAxis(0, 0, 0);
      onAxis[shape.axis] = std::clamp(local[shape.axis], -shape.halfLength, shape.halfLength);
      const btVector3 away = local - onAxis;
      const btScalar d = away.length();
      nearest = d <= shape.radius ? local : onAxis + away * (shape.radius / d);
      break;
    }
    default: {
      btVector3 lo, hi;
      shape.shape->getAabb(btTransform::getIdentity(), lo, hi);
      nearest = btVector3(std::clamp(local.x(), lo.x(), hi.x()), std::clamp(local.y(), lo.y(), hi.y()),
                          std::clamp(local.z(), lo.z(), hi.z()));
      break;
    }
  }
  return pose * nearest;
}

}  // namespace rt::phys
