/*
 * Builds a level's ground heights, from a picture or from seeded noise, and passes them to a
 * collider. Awake finds or adds that collider before calling Rebuild, which does nothing without
 * one; Rebuild uses the picture when one is set and the generator otherwise. Enabling and
 * disabling keep a shared list of terrains, from which the active one is taken. Height queries go
 * to the collider.
 */
#include "platform/terrain/Terrain.h"

#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/scene/AssetRegistry.h"
#include "platform/scene/SceneFile.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <stdexcept>

namespace rt {

Ref<Terrain> Terrain::activeTerrain;

RT_REGISTER(Terrain) {
  RT_FIELD(size);
  RT_FIELD(heightMap);
  RT_FIELD(seed);
  RT_FIELD(resolution);
  RT_FIELD(featureSize);
  RT_FIELD(octaves);
  RT_FIELD(roughness);
}

namespace {

// Terrains enabled and not yet disabled, in the order they were enabled.
std::vector<Ref<Terrain>>& Enabled() {
  static std::vector<Ref<Terrain>> enabled;
  return enabled;
}

// A well-mixed 32-bit hash of a lattice point: the generator's only source of randomness, so
// that a seed gives the same hills on every machine.
uint32_t Hash(uint32_t seed, uint32_t octave, int32_t x, int32_t z) {
  // Unsigned arithmetic wraps the same way everywhere, negative coordinates included; changing a
  // constant or a shift reshapes the hills of existing seeds.
  uint32_t h = seed * 0x9E3779B1u ^ octave * 0x85EBCA77u;
  h ^= static_cast<uint32_t>(x) * 0xC2B2AE3Du;
  h = (h ^ (h >> 15)) * 0x2C1B3C6Du;
  h ^= static_cast<uint32_t>(z) * 0x27D4EB2Fu;
  h = (h ^ (h >> 12)) * 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

// Keeps the hash's top 24 bits, which a float holds exactly, so the result is at least 0 and
// strictly below 1.
float Lattice(uint32_t seed, uint32_t octave, int32_t x, int32_t z) {
  return static_cast<float>(Hash(seed, octave, x, z) >> 8) / static_cast<float>(1u << 24);
}

// Smooth value noise at a point given in lattice units.
float ValueNoise(uint32_t seed, uint32_t octave, float x, float z) {
  // Rounds down rather than towards zero, so that -0.25 falls in cell -1 with offset 0.75.
  const float fx = std::floor(x), fz = std::floor(z);
  const auto ix = static_cast<int32_t>(fx), iz = static_cast<int32_t>(fz);
  float tx = x - fx, tz = z - fz;
  // Eases the offset so the slope is zero at lattice lines and neighbouring cells join without a
  // crease: 0.25 becomes 0.0625 * 2.5 = 0.15625.
  tx = tx * tx * (3 - 2 * tx);
  tz = tz * tz * (3 - 2 * tz);
  const float a = Lattice(seed, octave, ix, iz), b = Lattice(seed, octave, ix + 1, iz);
  const float c = Lattice(seed, octave, ix, iz + 1), d = Lattice(seed, octave, ix + 1, iz + 1);
  // Blends along x on both z edges of the cell, then between those two results along z.
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * tz;
}

// Turns the loader's exception into a null result with the reason in whyNot.
std::shared_ptr<const void> LoadHeightMapAsset(std::string_view name, std::string& whyNot) {
  try {
    return LoadHeightMap(name);
  } catch (const std::exception& e) {
    whyNot = e.what();
    return nullptr;
  }
}

// Initialising this constant is what registers the loader; nothing reads its value.
[[maybe_unused]] const bool kRegistered = [] {
  AssetRegistry::Register(HeightMap::kAssetKind, &LoadHeightMapAsset);
  return true;
}();

}  // namespace

std::shared_ptr<const HeightMap> LoadHeightMap(std::string_view name) {
  namespace fs = std::filesystem;
  const fs::path folder = AssetFolders::Root() / "terrains";
  fs::path file;
  std::error_code error;
  for (const char* extension : {"", ".png"}) {
    fs::path candidate = folder / (std::string(name) + extension);
    // The error_code overload returns false on a failed lookup instead of throwing, so the .png
    // candidate still gets its turn.
    if (fs::is_regular_file(candidate, error)) {
      file = candidate;
      break;
    }
  }
  if (file.empty()) {
    throw std::runtime_error("height map \"" + std::string(name) + "\": no file " + (folder / name).string() +
                             " nor " + (folder / name).string() + ".png");
  }
  int width = 0, height = 0, channels = 0;
  // The final 1 asks for a single channel. stb_image widens 8-bit samples to 16 bits (255 becomes
  // 65535), so one divisor serves both depths.
  stbi_us* pixels = stbi_load_16(file.string().c_str(), &width, &height, &channels, 1);
  if (!pixels) {
    throw std::runtime_error("height map " + file.string() + ": cannot be read (" + stbi_failure_reason() + ")");
  }
  auto map = std::make_shared<HeightMap>();
  map->name = std::string(name);
  map->width = width;
  map->height = height;
  map->values.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (size_t i = 0; i < map->values.size(); ++i) map->values[i] = static_cast<float>(pixels[i]) / 65535.0f;
  // Freed before the size check, because the throw below would otherwise leak the buffer.
  stbi_image_free(pixels);
  if (width < 2 || height < 2) {
    throw std::runtime_error("height map " + file.string() + ": " + std::to_string(width) + "x" +
                             std::to_string(height) + " pixels; a terrain needs at least 2x2");
  }
  return map;
}

std::vector<float> Terrain::Generate(int seed, int count, float sizeX, float sizeZ, float featureSize, int octaves,
                                     float roughness) {
  // Two samples a side is the least that keeps count - 1 from being zero in the divisions below.
  count = std::max(count, 2);
  std::vector<float> heights(static_cast<size_t>(count) * static_cast<size_t>(count), 0.0f);
  if (octaves <= 0 || featureSize <= 0) return heights;
  const auto s = static_cast<uint32_t>(seed);
  for (int z = 0; z < count; ++z) {
    for (int x = 0; x < count; ++x) {
      // Sample position in metres from the terrain's corner.
      const float px = static_cast<float>(x) / static_cast<float>(count - 1) * sizeX;
      const float pz = static_cast<float>(z) / static_cast<float>(count - 1) * sizeZ;
      float h = 0, amplitude = 1, wavelength = featureSize;
      // With the default fields the layers are 60, 30, 15 and 7.5 m wide and weigh 1, 0.45, 0.2025
      // and about 0.09.
      for (int o = 0; o < octaves; ++o) {
        h += amplitude * ValueNoise(s, static_cast<uint32_t>(o), px / wavelength, pz / wavelength);
        amplitude *= roughness;
        wavelength *= 0.5f;
      }
      heights[static_cast<size_t>(z) * static_cast<size_t>(count) + static_cast<size_t>(x)] = h;
    }
  }
  // Stretch to 0..1 so that size.y is exactly the relief.
  const auto [lo, hi] = std::minmax_element(heights.begin(), heights.end());
  const float low = *lo, range = *hi - *lo;
  // Equal samples give a range of 0; they become a flat 0 instead of a division by zero.
  for (float& h : heights) h = range > 0 ? (h - low) / range : 0.0f;
  return heights;
}

void Terrain::Awake() {
  TerrainCollider* collider = GetComponent<TerrainCollider>();
  if (!collider) collider = gameObject().AddComponent<TerrainCollider>();
  collider_ = collider;
  Rebuild();
}

void Terrain::Rebuild() {
  TerrainCollider* collider = collider_.Get();
  if (!collider) return;
  if (heightMap) {
    // Picture rows run from the far edge (+z) to the near one; grid rows from near to far.
    const HeightMap& map = *heightMap.get();
    std::vector<float> grid(map.values.size());
    for (int row = 0; row < map.height; ++row) {
      // In a picture 3 rows high, row 0 goes to grid row 2, row 1 stays and row 2 goes to grid row
      // 0.
      const int z = map.height - 1 - row;
      std::copy_n(map.values.begin() + static_cast<ptrdiff_t>(row) * map.width, map.width,
                  grid.begin() + static_cast<ptrdiff_t>(z) * map.width);
    }
    collider->SetHeights(map.width, map.height, grid, size);
    return;
  }
  if (resolution < 2) {
    LogWarning("Terrain " + gameObject().Path() + ": resolution " + std::to_string(resolution) +
               " is below 2 samples a side; 2 are used");
  }
  const int count = std::max(resolution, 2);
  collider->SetHeights(count, count, Generate(seed, count, size.x, size.z, featureSize, octaves, roughness), size);
}

void Terrain::OnEnable() {
  auto& enabled = Enabled();
  // Drops this terrain's earlier entry along with dead ones, so it appears once, at the end, after
  // the append.
  std::erase_if(enabled, [this](const Ref<Terrain>& t) { return !t || t.Get() == this; });
  enabled.emplace_back(this);
  activeTerrain = this;
}

void Terrain::OnDisable() {
  auto& enabled = Enabled();
  std::erase_if(enabled, [this](const Ref<Terrain>& t) { return !t || t.Get() == this; });
  // With A, B and C enabled in that order, disabling C makes B active, while disabling A leaves C
  // active.
  activeTerrain = enabled.empty() ? Ref<Terrain>() : enabled.back();
}

Terrain* Terrain::Active() {
  if (Terrain* t = activeTerrain.Get()) return t;
  // The active one was destroyed without being disabled first (engine shut-down): fall back.
  auto& enabled = Enabled();
  // Dead references go first so that back() is a live terrain.
  std::erase_if(enabled, [](const Ref<Terrain>& t) { return !t; });
  activeTerrain = enabled.empty() ? Ref<Terrain>() : enabled.back();
  return activeTerrain.Get();
}

Vec3 Terrain::GetPosition() const { return transform().Position(); }

float Terrain::SampleHeight(Vec3 worldPosition) const {
  if (TerrainCollider* collider = collider_.Get()) return collider->SampleHeight(worldPosition);
  return transform().Position().y;
}

}  // namespace rt
