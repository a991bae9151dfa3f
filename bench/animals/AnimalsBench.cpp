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
// BM_HuntingHerd/N against BM_BareHerd/N (100 and 1,000 gazelles): the same herd's crowd
// with no runtime around it, a bare Detour crowd on the runtime's own mesh given the same
// agents and, frame by frame, the same move requests and parameters (recorded from the
// runtime's crowd over a few hundred frames and replayed in passes, each from the agents as
// recording found them, its first second untimed while they search their paths again), and the physics the herd
// needs, a bare Bullet world whose two hit colliders per animal follow their agents each
// fixed step. main prints whole herd frame / bare herd frame by the thread's cycles (with its
// instructions and CPU time beside them; see support/CpuCounters.h), once from the two
// benchmarks and once from BM_HerdSideBySide/N, which takes both in turns and holds better on
// a busy machine; then the cost per gazelle at each herd size and how much that grows from
// 100 to 1,000 gazelles.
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
#include "platform/nav/NavMeshCache.h"
#include "platform/nav/NavSystem.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Template.h"
#include "platform/setup/StandardSystems.h"
#include "platform/terrain/Terrain.h"
#include "RatioReporter.h"
#include "support/CpuCounters.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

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

// Every run of a benchmark builds its hunt again; the mesh is baked once for all of them.
std::shared_ptr<rt::NavMeshCache> SharedNavCache() {
  static const auto cache = std::make_shared<rt::NavMeshCache>();
  return cache;
}

struct Hunt {
  std::unique_ptr<rt::PreferenceStore> store = rt::PreferenceStore::OpenInMemory();
  rt::ScopedPlayerPrefs prefs{*store};
  rt::Engine engine;

  explicit Hunt(int animals) {
    rt::SetLogEcho(rt::LogEcho::Problems);
    game::Session::Of(engine).LevelNumber = kHuntingLevel;
    rt::InstallStandardSystems(engine);
    engine.Get<rt::NavSystem>().SetCache(SharedNavCache());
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
  benchsupport::CpuMeter meter(state);
  for (auto _ : state) {
    hunt.engine.Frame(kFrame);
    const rt::NavStats& s = nav.Stats();
    logic += Ms(gStamps.beforeUpdate, gStamps.afterUpdate) +
             (Ms(gStamps.afterUpdate, gStamps.lateUpdate) - s.lastCrowdMs - s.lastSyncMs);
    crowd += s.lastCrowdMs;
    sync += s.lastSyncMs;
  }
  meter.Finish();
  const auto frames = static_cast<double>(state.iterations());
  state.counters["animals"] = static_cast<double>(nav.Stats().agents);
  state.counters["logic_ms"] = logic / frames;
  state.counters["crowd_ms"] = crowd / frames;
  state.counters["sync_ms"] = sync / frames;
  state.counters["logic_us_per_animal"] = logic / frames * 1000 / animals;
}
BENCHMARK(BM_HuntingHerd)->Arg(50)->Arg(100)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(2);

// What the runtime asked of its crowd in one frame: per agent whose target or parameters
// changed, the new ones (applied before that frame's update).
struct Request {
  int agent = 0;
  bool target = false;
  dtPolyRef ref = 0;
  float pos[3] = {0, 0, 0};
  bool params = false;
  dtCrowdAgentParams p{};
};
using FrameRequests = std::vector<Request>;

bool SameParams(const dtCrowdAgentParams& a, const dtCrowdAgentParams& b) {
  return a.radius == b.radius && a.height == b.height && a.maxAcceleration == b.maxAcceleration &&
         a.maxSpeed == b.maxSpeed && a.collisionQueryRange == b.collisionQueryRange &&
         a.pathOptimizationRange == b.pathOptimizationRange && a.separationWeight == b.separationWeight &&
         a.updateFlags == b.updateFlags && a.obstacleAvoidanceType == b.obstacleAvoidanceType &&
         a.queryFilterType == b.queryFilterType;
}

// The herd's crowd and hit colliders without the runtime. The recording is replayed in
// passes, each from the crowd as it stood when recording began: replayed over and over on
// one crowd, the agents would reach their last targets and stand, and the bare herd would
// do less and less of the herd's work.
struct BareHerd {
  dtCrowd* crowd = nullptr;
  const dtNavMesh* mesh = nullptr;
  std::vector<int> index;  // runtime crowd index -> bare crowd index (-1: none)
  std::vector<FrameRequests> frames;
  size_t frame = 0;

  // An agent as the runtime's crowd held it when recording began.
  struct Start {
    float pos[3] = {0, 0, 0};
    dtCrowdAgentParams params{};
    bool target = false;
    dtPolyRef ref = 0;
    float targetPos[3] = {0, 0, 0};
  };
  std::vector<Start> starts;  // in bare crowd index order
  int capacity = 0;
  dtObstacleAvoidanceParams avoidance[DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS];
  dtQueryFilter filters[DT_CROWD_MAX_QUERY_FILTER_TYPE];

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btBoxShape bodyShape{btVector3(0.25f, 0.3f, 0.6f)};  // the gazelle's body box (m, half sizes)
  btSphereShape headShape{0.18f};                       // and its head (m)
  struct Hit {
    int agent;
    btCollisionObject body, head;
  };
  std::vector<std::unique_ptr<Hit>> hits;
  float stepLeft = 0;  // s of game time not yet stepped

  // A crowd like `hunt`'s on its mesh, with its agents where they stand, then `recorded`
  // frames of requests taken from `hunt`, which is run for them.
  BareHerd(Hunt& hunt, int recorded) {
    const rt::NavSystem& nav = hunt.engine.Get<rt::NavSystem>();
    dtCrowd& runtime = *nav.DetourCrowd();
    mesh = nav.DetourMesh();
    capacity = runtime.getAgentCount();
    for (int i = 0; i < DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS; ++i) avoidance[i] = *runtime.getObstacleAvoidanceParams(i);
    for (int i = 0; i < DT_CROWD_MAX_QUERY_FILTER_TYPE; ++i) filters[i] = *runtime.getFilter(i);
    index.assign(static_cast<size_t>(runtime.getAgentCount()), -1);
    struct Seen {
      dtPolyRef ref = 0;
      float pos[3] = {0, 0, 0};
      dtCrowdAgentParams params{};
    };
    std::vector<Seen> seen(static_cast<size_t>(runtime.getAgentCount()));
    const auto see = [](Seen& s, const dtCrowdAgent& a) {
      s.ref = a.targetRef;
      std::memcpy(s.pos, a.targetPos, sizeof s.pos);
      s.params = a.params;
    };
    for (int i = 0; i < runtime.getAgentCount(); ++i) {
      const dtCrowdAgent& a = *runtime.getAgent(i);
      see(seen[static_cast<size_t>(i)], a);
      if (!a.active) continue;
      index[static_cast<size_t>(i)] = static_cast<int>(starts.size());
      Start& start = starts.emplace_back();
      std::memcpy(start.pos, a.npos, sizeof start.pos);
      start.params = a.params;
      start.target = a.targetState != DT_CROWDAGENT_TARGET_NONE;
      start.ref = a.targetRef;
      std::memcpy(start.targetPos, a.targetPos, sizeof start.targetPos);
      auto hit = std::make_unique<Hit>();
      hit->agent = index[static_cast<size_t>(i)];
      hit->body.setCollisionShape(&bodyShape);
      hit->head.setCollisionShape(&headShape);
      for (btCollisionObject* o : {&hit->body, &hit->head}) {
        o->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
        o->forceActivationState(DISABLE_DEACTIVATION);
        world.addCollisionObject(o);
      }
      hits.push_back(std::move(hit));
    }
      // What changed in each frame, as the runtime's crowd holds it after the frame.
    for (int f = 0; f < recorded; ++f) {
      hunt.engine.Frame(kFrame);
      FrameRequests changes;
      for (int i = 0; i < runtime.getAgentCount() && i < static_cast<int>(index.size()); ++i) {
        const dtCrowdAgent& a = *runtime.getAgent(i);
        Seen& before = seen[static_cast<size_t>(i)];
        if (!a.active || index[static_cast<size_t>(i)] < 0) continue;
        Request r;
        r.agent = index[static_cast<size_t>(i)];
        r.target = a.targetRef != before.ref || std::memcmp(a.targetPos, before.pos, sizeof a.targetPos) != 0;
        r.ref = a.targetRef;
        std::memcpy(r.pos, a.targetPos, sizeof r.pos);
        r.params = !SameParams(a.params, before.params);
        r.p = a.params;
        if (r.target || r.params) changes.push_back(r);
        see(before, a);
      }
      frames.push_back(std::move(changes));
    }
    frame = frames.size();
  }
  ~BareHerd() {
    for (auto& h : hits) {
      world.removeCollisionObject(&h->body);
      world.removeCollisionObject(&h->head);
    }
    dtFreeCrowd(crowd);
  }

  // A fresh crowd with the agents as recording found them (allocates: not timed).
  void Restart() {
    dtFreeCrowd(crowd);
    crowd = dtAllocCrowd();
    crowd->init(capacity, 2.0f, const_cast<dtNavMesh*>(mesh));
    for (int i = 0; i < DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS; ++i) crowd->setObstacleAvoidanceParams(i, &avoidance[i]);
    for (int i = 0; i < DT_CROWD_MAX_QUERY_FILTER_TYPE; ++i) *crowd->getEditableFilter(i) = filters[i];
    for (const Start& s : starts) {
      const int at = crowd->addAgent(s.pos, &s.params);
      if (s.target) crowd->requestMoveTarget(at, s.ref, s.targetPos);
    }
    frame = 0;
  }

  // Whether the next frame starts a new pass over the recording (true before the first).
  bool PassDone() const { return frame == frames.size(); }

  void Frame(float dt) {
    for (const Request& r : frames[frame]) {
      if (r.params) crowd->updateAgentParameters(r.agent, &r.p);
      if (r.target) crowd->requestMoveTarget(r.agent, r.ref, r.pos);
    }
    ++frame;
    crowd->update(dt, nullptr);
    // The hit colliders follow their agents, stepped as the runtime steps: 0.02 s at a time.
    for (stepLeft += dt; stepLeft >= 0.02f; stepLeft -= 0.02f) {
      for (auto& h : hits) {
        const dtCrowdAgent& a = *crowd->getAgent(h->agent);
        const float yaw = std::atan2(a.vel[0], a.vel[2]);
        const btQuaternion turn(btVector3(0, 1, 0), yaw);
        const btVector3 at(a.npos[0], a.npos[1], a.npos[2]);
        h->body.setWorldTransform(btTransform(turn, at + quatRotate(turn, btVector3(0, 0.8f, 0))));
        h->head.setWorldTransform(btTransform(turn, at + quatRotate(turn, btVector3(0, 1.3f, 0.7f))));
      }
      world.stepSimulation(0.02f, 0);
    }
  }
};

void BM_BareHerd(benchmark::State& state) {
  const int animals = static_cast<int>(state.range(0));
  Hunt hunt(animals);
  BareHerd bare(hunt, 300);
  benchsupport::CpuMeter meter(state);
  for (auto _ : state) {
    // Each pass starts untimed: its agents search their first paths, which the herd had done.
    if (bare.PassDone()) {
      state.PauseTiming();
      meter.Pause();
      bare.Restart();
      for (int i = 0; i < 30; ++i) bare.Frame(kFrame);
      meter.Resume();
      state.ResumeTiming();
    }
    bare.Frame(kFrame);
  }
  meter.Finish();
  state.counters["animals"] = static_cast<double>(bare.hits.size());
}
BENCHMARK(BM_BareHerd)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(2);

// The herd and its bare crowd in turns of a few frames, each frame measured on its own: both
// see the same load from moment to moment, so their ratio holds where the separate
// benchmarks' ratio swings with what else the machine is doing between them.
void BM_HerdSideBySide(benchmark::State& state) {
  const int animals = static_cast<int>(state.range(0));
  Hunt recorded(animals);
  BareHerd bare(recorded, 300);
  // Recording ran the first hunt on; a second one, built alike, plays from where
  // BM_HuntingHerd starts. Its terrain, enabled last, is the active one.
  Hunt hunt(animals);
  benchsupport::PairedMeter meter(state);
  constexpr int kTurn = 3;  // frames
  for (auto _ : state) {
    for (int i = 0; i < kTurn; ++i) meter.Measure(0, [&] { hunt.engine.Frame(kFrame); });
    for (int i = 0; i < kTurn; ++i) {
      // As in BM_BareHerd, each pass starts with a second left out.
      if (bare.PassDone()) {
        bare.Restart();
        for (int j = 0; j < 30; ++j) bare.Frame(kFrame);
      }
      meter.Measure(1, [&] { bare.Frame(kFrame); });
    }
  }
  meter.Finish("herd", "bare", kTurn);
}
BENCHMARK(BM_HerdSideBySide)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(2);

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

// A herd ten times the size may cost this much more per gazelle and still count as growing
// linearly: its larger working set alone misses the caches more often.
constexpr double kLinearGrowth = 1.25;

// A cost per gazelle and frame: "8412 cycles (3.21 us)", or CPU time alone without cycle counts.
std::string PerGazelle(const benchsupport::Cost& c, int animals) {
  char text[64];
  const double us = c.time * 1000 / animals;  // the benchmarks' unit is the millisecond
  if (c.cycles > 0)
    std::snprintf(text, sizeof text, "%.0f cycles (%.2f us)", c.cycles / animals, us);
  else
    std::snprintf(text, sizeof text, "%.2f us", us);
  return text;
}

// How much the cost per gazelle of `name` grows from 100 to 1,000 gazelles (0: not run).
double Growth(const benchsupport::RatioReporter& reporter, const std::string& name) {
  const double small = reporter.Of(name + "/100").Work() / 100, large = reporter.Of(name + "/1000").Work() / 1000;
  return small > 0 && large > 0 ? large / small : 0;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchsupport::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (int animals : {100, 1000}) {
    const std::string herd = "BM_HuntingHerd/" + std::to_string(animals);
    const std::string bare = "BM_BareHerd/" + std::to_string(animals);
    if (const benchsupport::Ratios ratio = reporter.Ratio(herd, bare); ratio.Work() > 0)
      std::printf("herd frame / bare crowd and hit colliders, %d gazelles: %s\n", animals, ratio.Text().c_str());
    if (const benchsupport::Ratios paired = reporter.Paired("BM_HerdSideBySide/" + std::to_string(animals));
        paired.Work() > 0)
      std::printf("herd frame / bare crowd and hit colliders, %d gazelles, side by side: %s\n", animals,
                  paired.Text().c_str());
  }
  for (const char* name : {"BM_HuntingHerd", "BM_BareHerd"}) {
    std::string sizes;
    for (int animals : {50, 100, 200, 1000}) {
      const benchsupport::Cost c = reporter.Of(std::string(name) + "/" + std::to_string(animals));
      if (c.Work() > 0) sizes += "  " + std::to_string(animals) + ": " + PerGazelle(c, animals);
    }
    if (!sizes.empty()) std::printf("per gazelle and frame, %s:%s\n", name, sizes.c_str());
  }
  const double herd = Growth(reporter, "BM_HuntingHerd"), bare = Growth(reporter, "BM_BareHerd");
  if (herd > 0) {
    std::printf("cost per gazelle at 1000 over at 100 (%s): herd %.3f", reporter.Of("BM_HuntingHerd/100").cycles > 0
                ? "cycles" : "CPU time", herd);
    if (bare > 0) std::printf(", bare crowd %.3f", bare);
    std::printf(": %s (linear within %.2f)\n", herd <= kLinearGrowth ? "grows linearly" : "grows faster than linearly",
                kLinearGrowth);
  }
  benchmark::Shutdown();
  return 0;
}
