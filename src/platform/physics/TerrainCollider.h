#pragma once
// A height-field collider for terrain (see Collider.h). The grid starts at the object's
// origin and extends along its +x and +z; sample (x, z) sits at
//   origin + (x / (samplesX - 1) * size.x, heights[z * samplesX + x] * size.y, z / (samplesZ - 1) * size.z).
// Heights are fractions of size.y (0..1). The terrain is always static; the object's scale
// is not applied (the size says it all). Set the grid with SetHeights; changing the fields
// directly needs MarkChanged.

#include "platform/physics/Collider.h"

#include <span>

namespace rt {

class TerrainCollider : public Collider {
  RT_COMPONENT(TerrainCollider, Collider)
 public:
  int samplesX = 0;            // grid samples along +x (>= 2)
  int samplesZ = 0;            // grid samples along +z (>= 2)
  std::vector<float> heights;  // samplesX * samplesZ fractions of size.y, row by row along +z
  Vec3 size{100, 30, 100};     // width along x, height of 1.0, length along z (m)

  void SetHeights(int countX, int countZ, std::span<const float> heightFractions, Vec3 terrainSize);
  void MarkChanged() { ++revision_; }
  // Terrain height (world y, m) under a world point, from the grid by bilinear interpolation;
  // the object's y when outside the grid.
  float SampleHeight(Vec3 worldPosition) const;

  ShapeSpec Shape() const override;

 private:
  uint64_t revision_ = 0;
};

}  // namespace rt
