#pragma once
// A terrain: a square-gridded height field that the ground of a level is made of.
//
// The terrain owns no geometry of its own: on creation it builds its grid (from a greyscale
// height map or from a seeded generator) and hands it to the TerrainCollider on the same
// object (added if the object has none), which the physics world collides with and the
// navigation bake walks on. The grid starts at the object's position (its minimum corner)
// and extends `size.x` along world +x and `size.z` along +z; heights run from the object's y
// (black, or the generator's lowest point) to the object's y + size.y (white, or the highest
// point). The object's scale is not applied (the size says it all), and a terrain is meant to
// lie unrotated: the marker bounds of game code read Size() and GetPosition() as world axes.
//
// The active terrain is the one enabled most recently that is still enabled (several may
// exist; only one is "the" terrain of the scene). Rebuild() re-reads the fields; changing
// them otherwise takes effect at the next creation. Main thread only.

#include "platform/core/Engine.h"
#include "platform/physics/TerrainCollider.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// A greyscale picture read as heights: `values` are 0 (black) .. 1 (white), row by row,
// row 0 being the picture's top edge, which the terrain lays along its far (+z) side, so the
// picture reads like a map seen from above with +z up and +x to the right.
struct HeightMap {
  static constexpr std::string_view kAssetKind = "HeightMap";
  std::string name;
  int width = 0, height = 0;  // pixels
  std::vector<float> values;  // width * height
};

// The height map `name`: <assets>/terrains/NAME (or NAME.png). 8- and 16-bit greyscale
// PNGs are read exactly; colour pictures are turned to grey. Throws std::runtime_error
// saying why when there is no such picture or it cannot be read.
std::shared_ptr<const HeightMap> LoadHeightMap(std::string_view name);

class Terrain : public Behaviour {
  RT_COMPONENT(Terrain, Behaviour)
 public:
  Vec3 size{200, 30, 200};  // width along +x, height range, length along +z (m)
  // The heights as a picture; when empty the generator below makes them.
  Asset<HeightMap> heightMap;
  // Generator: a sum of `octaves` layers of smooth value noise. The largest hills are
  // `featureSize` across; each further layer is half as wide and `roughness` times as high.
  // The result is stretched so its lowest sample is 0 and its highest size.y; 0 octaves
  // give a flat terrain at the object's y.
  int seed = 1;
  int resolution = 129;     // samples along each side (>= 2)
  float featureSize = 60;   // m
  int octaves = 4;
  float roughness = 0.45f;  // 0..1

  // The terrain of the scene (see above), or null.
  static Ref<Terrain> activeTerrain;
  static Terrain* Active();

  // World size (m) and the world position of the minimum corner.
  Vec3 Size() const { return size; }
  Vec3 GetPosition() const;
  // World y (m) of the surface under a world point, interpolated between samples; the
  // terrain's own y outside the grid.
  float SampleHeight(Vec3 worldPosition) const;
  // The collider holding the grid.
  TerrainCollider* Collider() const { return collider_.Get(); }

  // Builds the grid again from the current fields.
  void Rebuild();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // The generator's heights (fractions 0..1), row by row along +z, `count` samples a side.
  static std::vector<float> Generate(int seed, int count, float sizeX, float sizeZ, float featureSize, int octaves,
                                     float roughness);

 private:
  Ref<TerrainCollider> collider_;
};

}  // namespace rt
