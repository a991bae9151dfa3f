/*
 * Stores a terrain's height grid, interpolates heights from it, and describes it to physics by
 * pointer, with a revision that follows changes to the grid.
 */
#include "platform/physics/TerrainCollider.h"

#include "platform/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace rt {

RT_REGISTER(TerrainCollider) {
  RT_FIELD(samplesX);
  RT_FIELD(samplesZ);
  RT_FIELD(heights);
  RT_FIELD(size);
}

void TerrainCollider::SetHeights(int countX, int countZ, std::span<const float> heightFractions, Vec3 terrainSize) {
  samplesX = countX;
  samplesZ = countZ;
  heights.assign(heightFractions.begin(), heightFractions.end());
  size = terrainSize;
  MarkChanged();
}

float TerrainCollider::SampleHeight(Vec3 worldPosition) const {
  const Vec3 origin = transform().Position();
  // Without one whole cell, or with too few heights, there is nothing to interpolate; positive
  // sizes keep the divisions below finite.
  if (samplesX < 2 || samplesZ < 2 || heights.size() < static_cast<size_t>(samplesX) * static_cast<size_t>(samplesZ) ||
      size.x <= 0 || size.z <= 0) {
    return origin.y;
  }
  const Vec3 local = Inverse(transform().Rotation()) * (worldPosition - origin);
  // In grid steps: 30 m along a 100 m side with 5 samples gives 1.2, so cell 1, fraction 0.2.
  const float gx = local.x / size.x * static_cast<float>(samplesX - 1);
  const float gz = local.z / size.z * static_cast<float>(samplesZ - 1);
  if (gx < 0 || gz < 0 || gx > static_cast<float>(samplesX - 1) || gz > static_cast<float>(samplesZ - 1))
    return origin.y;
  // On the far edge gx is samplesX - 1; the clamp keeps x0 + 1 inside the row and fx becomes 1.
  const int x0 = std::min(static_cast<int>(gx), samplesX - 2);
  const int z0 = std::min(static_cast<int>(gz), samplesZ - 2);
  const float fx = gx - static_cast<float>(x0), fz = gz - static_cast<float>(z0);
  auto at = [&](int x, int z) {
    return heights[static_cast<size_t>(z) * static_cast<size_t>(samplesX) + static_cast<size_t>(x)];
  };
  const float h = Lerp(Lerp(at(x0, z0), at(x0 + 1, z0), fx), Lerp(at(x0, z0 + 1), at(x0 + 1, z0 + 1), fx), fz);
  return origin.y + h * size.y;
}

ShapeSpec TerrainCollider::Shape() const {
  ShapeSpec s;
  s.kind = ShapeSpec::Kind::HeightField;
  s.size = size;
  s.heights = &heights;
  s.samplesX = samplesX;
  s.samplesZ = samplesZ;
  // Address and length are mixed in because assigning the fields directly leaves revision_ as it
  // was; heights edited in place still need MarkChanged.
  s.revision = revision_ ^ (reinterpret_cast<uintptr_t>(heights.data()) << 1) ^ heights.size();
  return s;
}

}  // namespace rt
