// Baked navigation meshes kept by their content: a second start of the same scene takes the
// mesh from the cache (in memory, or from its file in a later program) and its agents walk
// exactly as they did on the fresh bake; a changed scene bakes again; a damaged file is
// reported, baked again and replaced.

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshCache.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/nav/NavSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/TerrainCollider.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using rt::Vec3;

constexpr float kFrame = 1.0f / 30;

// Where a walk ended, and how the system got its mesh.
struct Outcome {
  Vec3 end;
  int64_t bakes = 0;
  int64_t cacheHits = 0;
  int polygons = 0;
  std::vector<std::string> navLines;  // warnings and "nav" entries, in order
};

// A 30 m field with a wall (moved `wallShift` m along x) and an agent walking around it for
// 10 s; `cellSize` below what the field allows makes the bake coarsen it and warn.
Outcome Walk(const std::shared_ptr<rt::NavMeshCache>& cache, float wallShift = 0, float cellSize = 0.3f) {
  rt::LogCapture log;
  rt::Engine engine;
  rt::GameObject* ground = engine.CreateObject("Ground");
  ground->transform().SetPosition({-15, 0, -15});
  std::vector<float> heights(17 * 17, 0.0f);
  ground->AddComponent<rt::TerrainCollider>()->SetHeights(17, 17, heights, {30, 1, 30});
  rt::GameObject* wall = engine.CreateObject("Wall");
  wall->transform().SetPosition({wallShift, 1, 0});
  wall->AddComponent<rt::BoxCollider>()->SetSize({1, 2, 12});
  engine.CreateObject("Surface")->AddComponent<rt::NavMeshSurface>()->settings.cellSize = cellSize;
  rt::NavSystem& nav = engine.Get<rt::NavSystem>();
  nav.SetCache(cache);
  rt::GameObject* walker = engine.CreateObject("Walker");
  walker->transform().SetPosition({-8, 0, 0});
  auto* agent = walker->AddComponent<rt::NavMeshAgent>();
  agent->speed = 3;
  agent->acceleration = 20;
  agent->radius = 0.4f;
  engine.Frame(kFrame);
  agent->SetDestination({8, 0, 0});
  engine.RunFrames(300, kFrame);
  Outcome out{walker->transform().Position(), nav.Stats().bakes, nav.Stats().cacheHits, nav.Stats().polygons, {}};
  for (const rt::LogEntry& e : log.Entries())
    if (e.kind == "warning" || e.kind == "nav") out.navLines.push_back(e.kind + ": " + e.text);
  return out;
}

fs::path TempFolder(const std::string& name) {
  fs::path folder = fs::temp_directory_path() / ("wr-navcache-" + name + "-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::remove_all(folder);
  return folder;
}

void ExpectSameWalk(const Outcome& a, const Outcome& b) {
  EXPECT_EQ(a.end.x, b.end.x);
  EXPECT_EQ(a.end.y, b.end.y);
  EXPECT_EQ(a.end.z, b.end.z);
  EXPECT_EQ(a.polygons, b.polygons);
  EXPECT_EQ(a.navLines, b.navLines);
}

TEST(NavMeshCacheTest, TheSecondStartTakesTheMeshFromMemoryAndWalksTheSame) {
  const Outcome uncached = Walk(nullptr);
  auto cache = std::make_shared<rt::NavMeshCache>();
  const Outcome first = Walk(cache);
  const Outcome second = Walk(cache);
  EXPECT_EQ(first.bakes, 1);
  EXPECT_EQ(second.bakes, 0) << "the same scene must not bake again";
  EXPECT_EQ(second.cacheHits, 1);
  EXPECT_GT(second.end.x, 6.0f) << "the walker must have got round the wall";
  ExpectSameWalk(uncached, first);
  ExpectSameWalk(first, second);

  // A wall 2 m further along is another scene.
  const Outcome moved = Walk(cache, 2.0f);
  EXPECT_EQ(moved.bakes, 1);
}

TEST(NavMeshCacheTest, ALaterProgramReadsTheFileAndTheBakesWarningsAreLoggedAgain) {
  const fs::path folder = TempFolder("file");
  // A cell size this fine makes the bake coarsen the grid and warn: the warm start must warn too.
  const Outcome cold = Walk(std::make_shared<rt::NavMeshCache>(folder), 0, 0.004f);
  ASSERT_EQ(cold.bakes, 1);
  ASSERT_FALSE(cold.navLines.empty());
  ASSERT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "one file per bake, no leftovers";

  const Outcome warm = Walk(std::make_shared<rt::NavMeshCache>(folder), 0, 0.004f);
  EXPECT_EQ(warm.bakes, 0);
  EXPECT_EQ(warm.cacheHits, 1);
  ExpectSameWalk(cold, warm);
  fs::remove_all(folder);
}

TEST(NavMeshCacheTest, ADamagedFileIsReportedBakedAgainAndReplaced) {
  struct Damage {
    const char* name;
    void (*apply)(std::vector<char>&);
    const char* problem;
  };
  const Damage damages[] = {
      {"a flipped byte", [](std::vector<char>& b) { b[b.size() / 2] ^= 0x5a; }, "checksum does not match"},
      {"cut short", [](std::vector<char>& b) { b.resize(b.size() / 3); }, "checksum does not match"},
      {"not ours", [](std::vector<char>& b) { b.assign({'h', 'e', 'l', 'l', 'o'}); }, "not a navigation mesh file"},
      {"empty", [](std::vector<char>& b) { b.clear(); }, "not a navigation mesh file"},
  };
  const fs::path folder = TempFolder("damaged");
  const Outcome fresh = Walk(std::make_shared<rt::NavMeshCache>(folder));
  const fs::path file = fs::directory_iterator(folder)->path();
  std::vector<char> good;
  {
    std::ifstream in(file, std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    std::vector<char> bytes = good;
    d.apply(bytes);
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

    const Outcome again = Walk(std::make_shared<rt::NavMeshCache>(folder));
    EXPECT_EQ(again.bakes, 1);
    ASSERT_FALSE(again.navLines.empty());
    EXPECT_NE(again.navLines.front().find(file.string()), std::string::npos) << again.navLines.front();
    EXPECT_NE(again.navLines.front().find(d.problem), std::string::npos) << again.navLines.front();
    EXPECT_NE(again.navLines.front().find("baking again"), std::string::npos);
    EXPECT_EQ(again.end.x, fresh.end.x);

    const Outcome repaired = Walk(std::make_shared<rt::NavMeshCache>(folder));
    EXPECT_EQ(repaired.bakes, 0) << "the new bake must have replaced the damaged file";
    EXPECT_TRUE(repaired.navLines.empty());
  }
  fs::remove_all(folder);
}

TEST(NavMeshCacheTest, AFolderThatCannotBeWrittenKeepsTheMeshInMemory) {
  const fs::path folder = TempFolder("blocked");
  fs::create_directories(folder.parent_path());
  std::ofstream(folder) << "a file where the folder should be";
  auto cache = std::make_shared<rt::NavMeshCache>(folder);
  const Outcome first = Walk(cache);
  ASSERT_EQ(first.navLines.size(), 1u);
  EXPECT_NE(first.navLines[0].find("cannot be written"), std::string::npos) << first.navLines[0];
  const Outcome second = Walk(cache);
  EXPECT_EQ(second.bakes, 0);
  fs::remove(folder);
}

}  // namespace
