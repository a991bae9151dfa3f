// Cost per frame of the hunting level's herd scaled to 50, 200 and 1,000 gazelles: the
// bundled level (generated hills, its mesh, twelve gazelles) loaded as the menu starts it,
// with gazelles copied from the same template until the herd has its size, all wandering.
//
// One iteration is one 1/30 s frame of the whole runtime. Counters, per frame:
//   logic_ms  the animals' own work: their per-frame step (timed between two stopwatches
//             that run just before and just after every default-ordered Update) and their
//             timed sequences (from the end of Update to the start of LateUpdate, less the
//             navigation system's share of that span);
//   crowd_ms  Detour's crowd update alone;
//   sync_ms   the navigation system's other work: fields into the crowd, placement out.
// The iteration time itself is the whole frame (physics of the hit zones, animators, ...).
//
// Sight cones and free wanderers, 100 to 1,000 of each, in the small wild the animals' tests
// build (one 1/30 s frame of the whole runtime per iteration):
//   BM_SightCones  cones 6 m apart on a grid, each with a target and every fourth with a wall
//                  in its 10 m reach. All of them started together, so all search on the same
//                  frame, every sixth: search_frame_ms is that frame, quiet_frame_ms the others
//                  (the runtime's own frame over that many objects).
//   BM_Wanderers   wanderers 6 m apart walking on their movers and easing round to new
//                  headings every second.

#include "animals/CustomAI.h"
#include "animals/WildScene.h"
#include "session/Session.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/nav/NavSystem.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Template.h"
#include "platform/setup/StandardSystems.h"
#include "platform/terrain/Terrain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 30;
constexpr int kHuntingLevel = 4;

// Time stamps taken at fixed points of the frame.
struct Stamps {
  Clock::time_point beforeUpdate, afterUpdate, lateUpdate;
};
Stamps gStamps;

class BeforeAnimals : public rt::Behaviour {
  RT_COMPONENT(BeforeAnimals, rt::Behaviour)
 public:
  void Update() override { gStamps.beforeUpdate = Clock::now(); }
};
RT_REGISTER(BeforeAnimals) { t.Order(-1); }

class AfterAnimals : public rt::Behaviour {
  RT_COMPONENT(AfterAnimals, rt::Behaviour)
 public:
  void Update() override { gStamps.afterUpdate = Clock::now(); }
};
RT_REGISTER(AfterAnimals) { t.Order(1); }

class LateStart : public rt::Behaviour {
  RT_COMPONENT(LateStart, rt::Behaviour)
 public:
  void LateUpdate() override { gStamps.lateUpdate = Clock::now(); }
};
RT_REGISTER(LateStart) { t.Order(-1000000); }

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

struct Hunt {
  std::unique_ptr<rt::PreferenceStore> store = rt::PreferenceStore::OpenInMemory();
  rt::ScopedPlayerPrefs prefs{*store};
  rt::Engine engine;

  explicit Hunt(int animals) {
    rt::SetLogEcho(rt::LogEcho::Problems);
    game::Session::Of(engine).LevelNumber = kHuntingLevel;
    rt::InstallStandardSystems(engine);
    auto result = engine.Get<rt::SceneManager>().LoadScene("GamePlay");
    if (!result.Ok()) std::fprintf(stderr, "%s\n", result.Error().c_str());
    engine.Frame(kFrame);  // the other levels go, the herd leaves its container
    rt::Terrain* hills = rt::Terrain::Active();
    rt::Asset<rt::Template> gazelle = rt::LoadTemplate("Gazelle");
    // The rest of the herd on a grid over the middle of the hills, 4 m apart.
    const rt::Vec3 corner = hills->GetPosition() + rt::Vec3(20, 0, 20);
    const int perRow = 40;
    for (int i = static_cast<int>(engine.FindObjectsOfType<game::CustomAI>().size()); i < animals; ++i) {
      const rt::Vec3 at = corner + rt::Vec3(static_cast<float>(i % perRow) * 4, 0, static_cast<float>(i / perRow) * 4);
      rt::GameObject* copy = rt::Instantiate(gazelle, {at.x, hills->SampleHeight(at), at.z}, rt::Identity());
      copy->GetComponent<game::CustomAI>()->terrain = hills;
    }
    rt::GameObject* watches = engine.CreateObject("Stopwatches");
    watches->AddComponent<BeforeAnimals>();
    watches->AddComponent<AfterAnimals>();
    watches->AddComponent<LateStart>();
    // Placed on the mesh, markers scattered, paths under way.
    engine.RunFrames(30, kFrame);
  }
};

void BM_HuntingHerd(benchmark::State& state) {
  const int animals = static_cast<int>(state.range(0));
  Hunt hunt(animals);
  const rt::NavSystem& nav = hunt.engine.Get<rt::NavSystem>();
  double logic = 0, crowd = 0, sync = 0;
  for (auto _ : state) {
    hunt.engine.Frame(kFrame);
    const rt::NavStats& s = nav.Stats();
    logic += Ms(gStamps.beforeUpdate, gStamps.afterUpdate) +
             (Ms(gStamps.afterUpdate, gStamps.lateUpdate) - s.lastCrowdMs - s.lastSyncMs);
    crowd += s.lastCrowdMs;
    sync += s.lastSyncMs;
  }
  const auto frames = static_cast<double>(state.iterations());
  state.counters["animals"] = static_cast<double>(nav.Stats().agents);
  state.counters["logic_ms"] = logic / frames;
  state.counters["crowd_ms"] = crowd / frames;
  state.counters["sync_ms"] = sync / frames;
  state.counters["logic_us_per_animal"] = logic / frames * 1000 / animals;
}
BENCHMARK(BM_HuntingHerd)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(2);

// Grid cell `i` of a square grid of `count` cells `spacing` m apart, centred on the origin.
rt::Vec3 Cell(int i, int count, float spacing) {
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
  const float half = static_cast<float>(side - 1) * spacing / 2;
  return {static_cast<float>(i % side) * spacing - half, 0, static_cast<float>(i / side) * spacing - half};
}

void BM_SightCones(benchmark::State& state) {
  const int cones = static_cast<int>(state.range(0));
  rt::SetLogEcho(rt::LogEcho::Problems);
  wildtest::WildScene wild;
  wild.Ground({400, 1, 400});
  for (int i = 0; i < cones; ++i) {
    const rt::Vec3 at = Cell(i, cones, 6);
    wild.Sensor(at, static_cast<float>((i * 37) % 360));
    wild.Target("Target", at + rt::Vec3(2, 0.5f, 3));
    if (i % 4 == 0) wild.Wall("Wall", at + rt::Vec3(1, 0.5f, 1.5f), {1, 1, 0.2f});
  }
  wild.engine.RunFrames(31, kFrame);  // five searches: the buffers have grown
  double searchMs = 0, quietMs = 0, worstMs = 0;
  int64_t searches = 0, quiet = 0, frame = 31;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    wild.engine.Frame(kFrame);
    const double ms = Ms(start, Clock::now());
    worstMs = std::max(worstMs, ms);
    // Searches fall 0.2 s apart from 0.2 s after the first frame: frames 7, 13, 19, ...
    if (++frame % 6 == 1) {
      searchMs += ms;
      ++searches;
    } else {
      quietMs += ms;
      ++quiet;
    }
  }
  state.counters["cones"] = cones;
  state.counters["search_frame_ms"] = searches ? searchMs / static_cast<double>(searches) : 0;
  state.counters["quiet_frame_ms"] = quiet ? quietMs / static_cast<double>(quiet) : 0;
  state.counters["worst_frame_ms"] = worstMs;
  state.counters["search_us_per_cone"] =
      searches && quiet ? (searchMs / static_cast<double>(searches) - quietMs / static_cast<double>(quiet)) * 1000 / cones : 0;
}
BENCHMARK(BM_SightCones)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_Wanderers(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  rt::SetLogEcho(rt::LogEcho::Problems);
  wildtest::WildScene wild;
  wild.Ground({600, 1, 600});
  for (int i = 0; i < count; ++i) wild.Wanderer(Cell(i, count, 6));
  wild.engine.RunFrames(30, kFrame);  // on the ground, a heading change behind them
  double totalMs = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    wild.engine.Frame(kFrame);
    totalMs += Ms(start, Clock::now());
  }
  state.counters["wanderers"] = count;
  state.counters["us_per_wanderer"] = totalMs / static_cast<double>(state.iterations()) * 1000 / count;
}
BENCHMARK(BM_Wanderers)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
