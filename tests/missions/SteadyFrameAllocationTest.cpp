// Steady frames of every bundled level allocate nothing: well into each level's play, a
// window of frames is watched by the counting allocator, which sees operator new and (in
// release builds) the C allocator under the libraries too. Bodies that join the play in the
// middle of a level are watched as well: the physics library takes their storage from what
// the load left behind.

#include "platform/physics/PhysicsWorld.h"
#include "support/BundledGame.h"
#include "support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

// The bundled levels: the gameplay scene's root objects named "Level" and a number, as the
// scene stands loaded before its first frame.
std::vector<int> BundledLevels() {
  testsupport::BundledGame game;
  game.PlayLevel(1);
  std::vector<int> levels;
  game.engine.ForEachObject([&](rt::GameObject& o) {
    const std::string& n = o.name;
    if (!o.transform().Parent() && n.size() > 5 && n.compare(0, 5, "Level") == 0 &&
        std::all_of(n.begin() + 5, n.end(), [](unsigned char c) { return std::isdigit(c); })) {
      levels.push_back(std::stoi(n.substr(5)));
    }
    return true;
  });
  std::sort(levels.begin(), levels.end());
  return levels;
}

TEST(SteadyFrameAllocationTest, EveryBundledLevelAllocatesNothingWellIntoItsPlay) {
  // s of play before the window: meshes baked, buffers grown, and the levels' one-off events
  // (a truck made physical when it is hit, the helicopter letting its cargo go) behind them.
  constexpr float kWarmUp = 30;
  constexpr float kWindow = 4;  // s watched
  const std::vector<int> levels = BundledLevels();
  ASSERT_GE(levels.size(), 5u) << "the gameplay scene should hold the bundled levels";
  for (int level : levels) {
    testsupport::BundledGame game;
    // A 1/30 s frame takes one fixed step or two, so colliders carried by game code move on
    // some steps and stand still on others, as they do on a phone.
    game.frame = 1.0f / 30;
    ASSERT_NE(game.PlayLevel(level), nullptr) << "level " << level;
    game.RunFor(kWarmUp);
    long news = 0, mallocs = 0;
    {
      testsupport::AllocationCounter counter;
      game.RunFor(kWindow);
      news = counter.Count();
      mallocs = counter.MallocCount();
    }
    ASSERT_EQ(game.engine.ActiveScene().name, "GamePlay") << "level " << level << " should still be playing";
    EXPECT_EQ(news, 0) << "level " << level << ": operator new calls in " << kWindow << " s of steady play";
    if (testsupport::AllocationCounter::CountsMalloc()) {
      EXPECT_EQ(mallocs, 0) << "level " << level << ": C allocator calls (the libraries' included) in " << kWindow
                            << " s of steady play";
    }
  }
}

TEST(SteadyFrameAllocationTest, BodiesJoiningThePlayTakeNoNewStorageFromTheLibraries) {
  struct Event {
    int level;
    float from, to;  // s of play watched
    bool gameAllocatesToo;  // the event's game code makes components of its own
    const char* what;
  };
  const Event events[] = {
      {7, 12, 22, true, "the truck knocks loose objects aside, each given a body as it is hit"},
      {8, 11, 13, false, "the helicopter lets its crate go, whose body turns from kinematic to dynamic"},
  };
  if (!testsupport::AllocationCounter::CountsMalloc()) {
    GTEST_SKIP() << "the C allocator is not counted in this build";
  }
  for (const Event& e : events) {
    testsupport::BundledGame game;
    game.frame = 1.0f / 30;
    ASSERT_NE(game.PlayLevel(e.level), nullptr) << "level " << e.level;
    game.RunFor(e.from);
    const rt::PhysicsWorld& physics = game.engine.Get<rt::PhysicsWorld>();
    const int64_t builtBefore = physics.Stats().bodyRebuilds;
    long news = 0, mallocs = 0;
    {
      testsupport::AllocationCounter counter;
      game.RunFor(e.to - e.from);
      news = counter.Count();
      mallocs = counter.MallocCount();
    }
    ASSERT_GT(physics.Stats().bodyRebuilds, builtBefore)
        << "level " << e.level << ": between " << e.from << " s and " << e.to << " s " << e.what
        << ", so bodies should have been built";
    // Each operator new is one C allocator call; the rest are the libraries' own.
    EXPECT_EQ(mallocs - news, 0) << "level " << e.level << ": C allocator calls of the libraries while " << e.what;
    if (!e.gameAllocatesToo) {
      EXPECT_EQ(news, 0) << "level " << e.level << ": operator new calls while " << e.what;
    }
  }
}

}  // namespace
