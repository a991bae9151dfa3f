#include "platform/render/internal/MeshData.h"

#include <algorithm>
#include <cmath>

namespace rt::render {

namespace {

constexpr int kSlices = 24;  // segments around the y axis of round primitives
constexpr int kStacks = 12;  // segments from pole to pole of a sphere (even)

uint32_t AddVertex(MeshData& m, Vec3 position, Vec3 normal) {
  m.vertices.push_back({position, normal});
  return static_cast<uint32_t>(m.vertices.size() - 1);
}

// Adds a triangle wound along the normals of its corners; degenerate ones (at the poles of a
// revolved shape) are left out.
void AddTriangle(MeshData& m, uint32_t a, uint32_t b, uint32_t c) {
  const MeshVertex &va = m.vertices[a], &vb = m.vertices[b], &vc = m.vertices[c];
  const Vec3 face = glm::cross(vb.position - va.position, vc.position - va.position);
  if (glm::dot(face, face) < 1e-14f) return;
  if (glm::dot(face, va.normal + vb.normal + vc.normal) < 0) std::swap(b, c);
  m.indices.insert(m.indices.end(), {a, b, c});
}

void AddQuad(MeshData& m, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  AddTriangle(m, a, b, c);
  AddTriangle(m, a, c, d);
}

// One point of a profile turned about the y axis: distance from the axis and height (m), and
// the normal's outward and upward parts.
struct ProfilePoint {
  float radius, y, normalOut, normalUp;
};

// Turns a profile about y; neighbouring points of the profile are joined by a band of quads.
void Revolve(std::span<const ProfilePoint> profile, MeshData& m) {
  const auto first = static_cast<uint32_t>(m.vertices.size());
  for (const ProfilePoint& p : profile) {
    for (int s = 0; s <= kSlices; ++s) {
      const float angle = 2 * kPi * static_cast<float>(s) / kSlices;
      const float c = std::cos(angle), si = std::sin(angle);
      AddVertex(m, {p.radius * c, p.y, p.radius * si}, Normalized(Vec3{p.normalOut * c, p.normalUp, p.normalOut * si}));
    }
  }
  const uint32_t ring = kSlices + 1;
  for (uint32_t k = 0; k + 1 < profile.size(); ++k) {
    for (uint32_t s = 0; s < static_cast<uint32_t>(kSlices); ++s) {
      const uint32_t a = first + k * ring + s, b = a + 1, c = a + ring + 1, d = a + ring;
      AddQuad(m, a, b, c, d);
    }
  }
}

// A sphere 1 m across, or (with `halfGap` 0.5) a capsule whose hemispheres sit 1 m apart.
void RoundShape(float halfGap, MeshData& m) {
  std::vector<ProfilePoint> profile;
  for (int i = 0; i <= kStacks; ++i) {
    const float theta = kPi * static_cast<float>(i) / kStacks;
    const float out = std::sin(theta), up = std::cos(theta);
    if (i == kStacks / 2 && halfGap > 0) profile.push_back({0.5f * out, 0.5f * up + halfGap, out, up});
    profile.push_back({0.5f * out, 0.5f * up + (i < kStacks / 2 ? halfGap : -halfGap), out, up});
  }
  Revolve(profile, m);
}

void Box(MeshData& m) {
  const Vec3 axes[3] = {vec::kRight, vec::kUp, vec::kForward};
  for (int axis = 0; axis < 3; ++axis) {
    for (float side : {-1.0f, 1.0f}) {
      const Vec3 n = axes[axis] * side, u = axes[(axis + 1) % 3], v = axes[(axis + 2) % 3];
      const Vec3 centre = 0.5f * n;
      const uint32_t a = AddVertex(m, centre - 0.5f * u - 0.5f * v, n);
      const uint32_t b = AddVertex(m, centre + 0.5f * u - 0.5f * v, n);
      const uint32_t c = AddVertex(m, centre + 0.5f * u + 0.5f * v, n);
      const uint32_t d = AddVertex(m, centre - 0.5f * u + 0.5f * v, n);
      AddQuad(m, a, b, c, d);
    }
  }
}

}  // namespace

void BuildPrimitive(PrimitiveMesh mesh, MeshData& out) {
  out.Clear();
  switch (mesh) {
    case PrimitiveMesh::Box:
      Box(out);
      break;
    case PrimitiveMesh::Sphere:
      RoundShape(0, out);
      break;
    case PrimitiveMesh::Capsule:
      RoundShape(0.5f, out);
      break;
    case PrimitiveMesh::Cylinder: {
      const ProfilePoint profile[] = {{0, 1, 0, 1},      {0.5f, 1, 0, 1},   {0.5f, 1, 1, 0},
                                      {0.5f, -1, 1, 0},  {0.5f, -1, 0, -1}, {0, -1, 0, -1}};
      Revolve(profile, out);
      break;
    }
    case PrimitiveMesh::Cone: {
      // The side leans 0.5 m in over 1 m of height, so its normal is (1, 0.5) normalised.
      const ProfilePoint profile[] = {{0, 0, 0, -1}, {0.5f, 0, 0, -1}, {0.5f, 0, 1, 0.5f}, {0, 1, 1, 0.5f}};
      Revolve(profile, out);
      break;
    }
    case PrimitiveMesh::Plane: {
      const uint32_t a = AddVertex(out, {-0.5f, 0, -0.5f}, vec::kUp);
      const uint32_t b = AddVertex(out, {0.5f, 0, -0.5f}, vec::kUp);
      const uint32_t c = AddVertex(out, {0.5f, 0, 0.5f}, vec::kUp);
      const uint32_t d = AddVertex(out, {-0.5f, 0, 0.5f}, vec::kUp);
      AddQuad(out, a, b, c, d);
      break;
    }
  }
}

void BuildHeightField(int samplesX, int samplesZ, std::span<const float> heights, Vec3 size, MeshData& out) {
  out.Clear();
  if (samplesX < 2 || samplesZ < 2 || heights.size() < static_cast<size_t>(samplesX) * static_cast<size_t>(samplesZ)) return;
  const float dx = size.x / static_cast<float>(samplesX - 1), dz = size.z / static_cast<float>(samplesZ - 1);
  auto height = [&](int x, int z) {
    x = std::clamp(x, 0, samplesX - 1);
    z = std::clamp(z, 0, samplesZ - 1);
    return heights[static_cast<size_t>(z) * static_cast<size_t>(samplesX) + static_cast<size_t>(x)] * size.y;
  };
  out.vertices.reserve(static_cast<size_t>(samplesX) * static_cast<size_t>(samplesZ));
  // Normals from central differences of the heights (one-sided at the edges).
  for (int z = 0; z < samplesZ; ++z) {
    for (int x = 0; x < samplesX; ++x) {
      const float slopeX = (height(x + 1, z) - height(x - 1, z)) / (dx * static_cast<float>(std::min(x + 1, samplesX - 1) - std::max(x - 1, 0)));
      const float slopeZ = (height(x, z + 1) - height(x, z - 1)) / (dz * static_cast<float>(std::min(z + 1, samplesZ - 1) - std::max(z - 1, 0)));
      AddVertex(out, {static_cast<float>(x) * dx, height(x, z), static_cast<float>(z) * dz}, Normalized(Vec3{-slopeX, 1, -slopeZ}));
    }
  }
  out.indices.reserve(static_cast<size_t>(samplesX - 1) * static_cast<size_t>(samplesZ - 1) * 6);
  for (int z = 0; z + 1 < samplesZ; ++z) {
    for (int x = 0; x + 1 < samplesX; ++x) {
      const auto a = static_cast<uint32_t>(z * samplesX + x);
      const auto b = a + 1, c = a + static_cast<uint32_t>(samplesX) + 1, d = a + static_cast<uint32_t>(samplesX);
      AddQuad(out, a, b, c, d);
    }
  }
}

}  // namespace rt::render
