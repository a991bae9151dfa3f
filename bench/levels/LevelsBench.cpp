// The cost of each bundled level's steady frames beside the work no runtime could skip: the
// physics library's own step and, where a herd walks, the crowd's update. Each level of the
// gameplay scene is loaded as the menu starts it, played with no input for kWarmFrames frames
// at 60 frames per second, then timed over the next WR_LEVELS_FRAMES frames (1800 by default).
// Counters, per level:
//   frame_us   wall-clock time of a whole frame (µs, mean over the timed frames),
//   bullet_us  of that, the physics library's step (µs),
//   crowd_us   of that, the crowd's update (µs),
//   ratio      frame over bullet plus crowd: what the game and runtime add on top of them,
//   speedup    simulated over wall-clock seconds of the timed frames,
//   frame_cycles  the thread's user-mode cycles per frame, where the machine counts them,
//   own_speedup   simulated seconds over the thread's own: its cycles per frame at the CPU's
//              nominal clock, or its CPU time where cycles are not counted. Time the thread
//              spent descheduled on a busy machine lowers speedup but not this.
// The table at the end marks a level "ok" when it plays at 500× real time or better, or
// within 1.25× of its bare physics and crowd.

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/nav/NavSystem.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/scene/SceneManager.h"
#include "platform/setup/StandardSystems.h"
#include "session/Session.h"

#include "BundledLevels.h"
#include "support/CpuCounters.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60;  // s
constexpr int kWarmFrames = 600;      // the opening: fades, messages and the first settling
constexpr double kGoalSpeedup = 500;  // real time multiples that need no comparison
constexpr double kGoalRatio = 1.25;   // otherwise, the most a frame may cost over bare physics+crowd

int TimedFrames() {
  if (const char* text = std::getenv("WR_LEVELS_FRAMES")) {
    char* end = nullptr;
    const long frames = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && frames > 0) return static_cast<int>(frames);
  }
  return 1800;
}

struct LevelCost {
  double frameUs = 0, bulletUs = 0, crowdUs = 0;
  double frameCycles = 0;  // 0 where cycles are not counted
  double frameCpuUs = 0;   // the thread's CPU time per frame (µs)
  double Ratio() const { return bulletUs + crowdUs > 0 ? frameUs / (bulletUs + crowdUs) : 0; }
  double Speedup() const { return frameUs > 0 ? kFrame * 1e6 / frameUs : 0; }
  double OwnSpeedup() const {
    const double hz = benchmark::CPUInfo::Get().cycles_per_second;
    if (frameCycles > 0 && hz > 0) return kFrame * hz / frameCycles;
    return frameCpuUs > 0 ? kFrame * 1e6 / frameCpuUs : 0;
  }
};

std::map<int, LevelCost>& Costs() {
  static std::map<int, LevelCost> costs;
  return costs;
}

void PlayLevel(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  const int frames = TimedFrames();
  for (auto _ : state) {
    state.PauseTiming();
    auto store = rt::PreferenceStore::OpenInMemory();
    rt::ScopedPlayerPrefs prefs{*store};
    rt::SetLogEcho(rt::LogEcho::None);
    rt::Engine engine;
    rt::InstallStandardSystems(engine);
    game::Session::Of(engine).LevelNumber = level;
    if (auto loaded = engine.Get<rt::SceneManager>().LoadScene("GamePlay"); !loaded.Ok()) {
      state.SkipWithError(loaded.Error().c_str());
      return;
    }
    for (int i = 0; i < kWarmFrames; ++i) engine.Frame(kFrame);
    engine.SetTiming(true);
    const rt::NavSystem* nav = engine.Find<rt::NavSystem>();
    state.ResumeTiming();

    LevelCost total;
    benchsupport::CpuCounters& counters = benchsupport::CpuCounters::ThisThread();
    const benchsupport::CpuWork start = counters.Read();
    for (int i = 0; i < frames; ++i) {
      engine.Frame(kFrame);
      const rt::FrameStats& s = engine.Stats();
      total.frameUs += s.frameMs * 1e3;
      total.bulletUs += s.bulletStepMs * 1e3;
      if (nav) total.crowdUs += nav->Stats().lastCrowdMs * 1e3;
    }
    const benchsupport::CpuWork work = counters.Read() - start;
    total.frameCycles = work.cycles / frames;
    total.frameCpuUs = work.cpuSeconds * 1e6 / frames;
    total.frameUs /= frames;
    total.bulletUs /= frames;
    total.crowdUs /= frames;
    Costs()[level] = total;
    state.counters["frame_us"] = total.frameUs;
    state.counters["bullet_us"] = total.bulletUs;
    state.counters["crowd_us"] = total.crowdUs;
    state.counters["ratio"] = total.Ratio();
    state.counters["speedup"] = total.Speedup();
    if (counters.Counted()) state.counters["frame_cycles"] = total.frameCycles;
    state.counters["own_speedup"] = total.OwnSpeedup();
  }
}


void PrintTable() {
  if (Costs().empty()) return;
  std::printf("\n%-6s %10s %10s %10s %14s %9s %13s %12s  %s\n", "level", "frame_us", "bullet_us", "crowd_us",
              "ratio_to_bare", "speedup", "frame_kcycles", "own_speedup", "goal");
  for (const auto& [level, c] : Costs()) {
    const bool ok = c.Speedup() >= kGoalSpeedup || (c.Ratio() > 0 && c.Ratio() <= kGoalRatio);
    char kcycles[32] = "-";
    if (c.frameCycles > 0) std::snprintf(kcycles, sizeof kcycles, "%.1f", c.frameCycles / 1e3);
    std::printf("%-6d %10.1f %10.1f %10.1f %14.2f %9.0f %13s %12.0f  %s\n", level, c.frameUs, c.bulletUs, c.crowdUs,
                c.Ratio(), c.Speedup(), kcycles, c.OwnSpeedup(), ok ? "ok" : "not met");
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (int level : benchsupport::BundledLevels())
    benchmark::RegisterBenchmark("PlayLevel", PlayLevel)->Arg(level)->Iterations(1)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintTable();
  return 0;
}
