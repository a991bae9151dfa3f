// Terrains: heights from the seeded generator and from greyscale pictures, sampling that
// agrees with the physics shape, and which terrain is the active one.

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/Physics.h"
#include "platform/scene/AssetRegistry.h"
#include "platform/scene/SceneFile.h"
#include "platform/terrain/Terrain.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <unistd.h>

namespace {

using rt::Vec3;

// A terrain built with the given fields, as a scene file would configure it.
rt::Terrain* MakeTerrain(rt::Engine& engine, const std::string& name, Vec3 corner, Vec3 size,
                         const std::function<void(rt::Terrain&)>& configure = {}) {
  // The tests sample a terrain as soon as this returns, without running an engine frame, so
  // everything has to be set before EndCreation. configure runs after size is assigned and can
  // therefore override it.
  engine.BeginCreation();
  rt::GameObject* o = engine.CreateObject(name);
  o->transform().SetPosition(corner);
  auto* terrain = o->AddComponent<rt::Terrain>();
  terrain->size = size;
  // The default argument is an empty function, and calling one throws std::bad_function_call.
  if (configure) configure(*terrain);
  engine.EndCreation();
  return terrain;
}

TEST(TerrainTest, GeneratorIsRepeatableBySeedAndSpansTheWholeHeightRange) {
  auto a = rt::Terrain::Generate(7, 33, 100, 100, 40, 4, 0.5f);
  auto b = rt::Terrain::Generate(7, 33, 100, 100, 40, 4, 0.5f);
  auto c = rt::Terrain::Generate(8, 33, 100, 100, 40, 4, 0.5f);
  // 33 samples a side make 1089 heights. The assertion stops the test on a wrong size, because
  // dereferencing the minimum of an empty vector below would be undefined.
  ASSERT_EQ(a.size(), 33u * 33u);
  EXPECT_EQ(a, b) << "the same seed gives the same hills";
  EXPECT_NE(a, c) << "another seed gives other hills";
  const auto [lo, hi] = std::minmax_element(a.begin(), a.end());
  // Both ends are compared exactly: the lowest sample must map to 0 and the highest to 1, not
  // merely come close.
  EXPECT_EQ(*lo, 0.0f);
  EXPECT_EQ(*hi, 1.0f) << "stretched so that size.y is the relief";
  // Without octaves the lowest and highest heights coincide, so there is no range to stretch. A
  // NaN from dividing by that zero range would fail the comparison with 0.
  auto flat = rt::Terrain::Generate(7, 9, 100, 100, 40, 0, 0.5f);
  EXPECT_TRUE(std::all_of(flat.begin(), flat.end(), [](float h) { return h == 0; })) << "no octaves: flat";
}

TEST(TerrainTest, SampledHeightsLieOnTheSurfaceThePhysicsWorldCollidesWith) {
  rt::Engine engine;
  // The grid covers x and z from -50 to 50. With 65 samples a side there are 64 cells, each 100 /
  // 64 = 1.5625 units wide.
  rt::Terrain* terrain = MakeTerrain(engine, "Hills", {-50, 2, -50}, {100, 12, 100}, [](rt::Terrain& t) {
    t.seed = 3;
    t.resolution = 65;
    t.featureSize = 30;
  });
  ASSERT_NE(terrain->Collider(), nullptr) << "the terrain brings its collider";
  EXPECT_EQ(terrain->Collider()->samplesX, 65);
  float lowest = 1e9f, highest = -1e9f;
  // The origin falls exactly on sample (32, 32). The other points lie between samples on at least
  // one axis, so they compare the interpolation of SampleHeight with that of the collider.
  for (Vec3 p : {Vec3{0, 0, 0}, Vec3{-31.3f, 0, 17.9f}, Vec3{44.4f, 0, -44.4f}, Vec3{12.5f, 0, 3.1f}}) {
    const float y = terrain->SampleHeight(p);
    lowest = std::min(lowest, y);
    highest = std::max(highest, y);
    rt::RaycastHit hit;
    // The ray starts at y 100, well above the highest possible surface at 14. A miss ends the
    // test, since hit is read next.
    ASSERT_TRUE(rt::Physics::Raycast({p.x, 100, p.z}, {0, -1, 0}, hit)) << p.x << ", " << p.z;
    EXPECT_NEAR(hit.point.y, y, 0.05f) << "a ray down meets the sampled height at " << p.x << ", " << p.z;
    EXPECT_GE(y, 2.0f);
    EXPECT_LE(y, 14.0f) << "heights run from the object's y to y + size.y";
  }
  // A flat terrain would pass every check in the loop, so the spread of the four samples is tested
  // separately.
  EXPECT_GT(highest - lowest, 0.5f) << "the default generator makes hills";
  EXPECT_EQ(terrain->SampleHeight({80, 0, 0}), 2.0f) << "outside the grid: the terrain's own y";
}

// A folder of assets with one picture, removed afterwards.
struct PictureFolder {
  // The process id keeps test processes that run side by side out of each other's folders.
  std::filesystem::path root = std::filesystem::temp_directory_path() / ("wr-terrain-" + std::to_string(getpid()));
  PictureFolder() {
    std::filesystem::create_directories(root / "terrains");
    rt::AssetFolders::SetRoot(root);
  }
  ~PictureFolder() {
    // The asset root is reset first, so it does not point at a folder that is already gone.
    rt::AssetFolders::Reset();
    std::filesystem::remove_all(root);
  }
};

TEST(TerrainTest, APictureIsLaidOutAsAMapSeenFromAbove) {
  // Declared before the engine and so destroyed after it: the picture and the asset root outlast
  // everything that loaded from them.
  PictureFolder folder;
  // Three columns, two rows: the top row is the far (+z) edge.
  const unsigned char grey[] = {0, 51, 102,     // top row
                                153, 204, 255};  // bottom row
  ASSERT_TRUE(stbi_write_png((folder.root / "terrains" / "ridge.png").string().c_str(), 3, 2, 1, grey, 3));

  rt::Engine engine;
  rt::Terrain* terrain = MakeTerrain(engine, "Ridge", {0, 0, 0}, {20, 10, 10}, [&](rt::Terrain& t) {
    t.heightMap = rt::AssetCache::Of(engine).Load<rt::HeightMap>("ridge");
  });
  ASSERT_TRUE(terrain->heightMap) << "the picture loads as an asset";
  struct Case {
    Vec3 at;
    float height;
  };
  // A grey value g gives a height of g / 255 * 10, so the far right corner is 102 / 255 * 10 = 4.
  // The last point is the centre, in the middle column and halfway between the rows: (51 + 204) /
  // 2 / 255 * 10 = 5.
  for (const Case& c : {Case{{0, 0, 10}, 0.0f}, Case{{20, 0, 10}, 4.0f}, Case{{0, 0, 0}, 6.0f},
                        Case{{20, 0, 0}, 10.0f}, Case{{10, 0, 5}, 5.0f}}) {
    EXPECT_NEAR(terrain->SampleHeight(c.at), c.height, 1e-4f) << "at " << c.at.x << ", " << c.at.z;
  }

  std::string why;
  EXPECT_FALSE(rt::AssetCache::Of(engine).Load<rt::HeightMap>("nowhere", &why));
  EXPECT_NE(why.find("height map \"nowhere\": no file"), std::string::npos) << why;
}

TEST(TerrainTest, TheActiveTerrainIsTheLastEnabledOneStillEnabled) {
  rt::Engine engine;
  EXPECT_EQ(rt::Terrain::Active(), nullptr);
  rt::Terrain* first = MakeTerrain(engine, "First", {0, 0, 0}, {10, 1, 10});
  rt::Terrain* second = MakeTerrain(engine, "Second", {0, 0, 20}, {10, 1, 10});
  EXPECT_EQ(rt::Terrain::Active(), second);
  EXPECT_EQ(rt::Terrain::activeTerrain.Get(), second);
  second->gameObject().SetActive(false);
  EXPECT_EQ(rt::Terrain::Active(), first) << "back to the one still enabled";
  second->gameObject().SetActive(true);
  EXPECT_EQ(rt::Terrain::Active(), second);
  // Destroying the active terrain must hand over to the remaining one just as deactivating it
  // does, and destroying the last one must leave null, not a stale pointer.
  engine.DestroyImmediate(&second->gameObject());
  EXPECT_EQ(rt::Terrain::Active(), first);
  engine.DestroyImmediate(&first->gameObject());
  EXPECT_EQ(rt::Terrain::Active(), nullptr);
}

}  // namespace
