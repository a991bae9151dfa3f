// The soak: every bundled level of the gameplay scene played headless for a long run
// (1,000,000 frames at 60 frames per second by default; WR_SOAK_FRAMES=N for another
// length), as the menu starts it, with no input. A level passes when
//   - its resident memory stops growing once it has started (the peak over the run stays
//     within kGrowthMb of the size after the first kWarmFrames frames),
//   - no rigid body ever has a position, velocity or spin that is not a finite number,
//   - nothing is logged as an error.
// A level that fails is reported as an error with what went wrong; the counters say how
// far it got. One iteration is the whole soak of one level.
//   frames, sim_seconds, speedup (simulated over wall-clock seconds),
//   rss_start_mb (after warming up), rss_growth_mb (peak minus start), bad_bodies, errors.

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/scene/SceneManager.h"
#include "platform/setup/StandardSystems.h"
#include "session/Session.h"

#include "BundledLevels.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60;   // s
constexpr int kWarmFrames = 10'000;    // start-up: memory measured from here
constexpr int kCheckEvery = 1'000;     // frames between checks of memory and bodies
constexpr double kGrowthMb = 16;       // allowed growth of the peak after start-up

long long SoakFrames() {
  if (const char* text = std::getenv("WR_SOAK_FRAMES")) {
    char* end = nullptr;
    const long long frames = std::strtoll(text, &end, 10);
    if (end != text && *end == '\0' && frames > 0) return frames;
  }
  return 1'000'000;
}

double ResidentMb() {
  std::ifstream statm("/proc/self/statm");
  long long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

bool Finite(rt::Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void SoakLevel(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  const long long frames = SoakFrames();
  for (auto _ : state) {
    auto store = rt::PreferenceStore::OpenInMemory();
    rt::ScopedPlayerPrefs prefs{*store};
    rt::SetLogEcho(rt::LogEcho::None);
    long long errors = 0;
    std::string firstError;
    const int sink = rt::AddLogSink([&](const rt::LogEntry& e) {
      if (e.kind == "error" && errors++ == 0) firstError = e.text;
    });
    rt::Engine engine;
    rt::InstallStandardSystems(engine);
    game::Session::Of(engine).LevelNumber = level;
    if (auto loaded = engine.Get<rt::SceneManager>().LoadScene("GamePlay"); !loaded.Ok()) {
      rt::RemoveLogSink(sink);
      state.SkipWithError(loaded.Error().c_str());
      return;
    }
    const auto start = std::chrono::steady_clock::now();
    double rssStart = 0, rssPeak = 0;
    long long badBodies = 0, ran = 0;
    std::string badBody;
    std::vector<rt::Rigidbody*> bodies;
    for (; ran < frames; ++ran) {
      engine.Frame(kFrame);
      if ((ran + 1) % kCheckEvery != 0) continue;
      if (ran + 1 == kWarmFrames) rssStart = rssPeak = ResidentMb();
      if (ran + 1 > kWarmFrames) rssPeak = std::max(rssPeak, ResidentMb());
      bodies = engine.FindObjectsOfType<rt::Rigidbody>();
      for (rt::Rigidbody* b : bodies) {
        if (Finite(b->Position()) && Finite(b->Velocity()) && Finite(b->AngularVelocity())) continue;
        if (badBodies++ == 0) badBody = b->gameObject().name + " at frame " + std::to_string(ran + 1);
      }
      if (badBodies > 0 || errors > 0) break;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rt::RemoveLogSink(sink);
    state.counters["frames"] = static_cast<double>(ran);
    state.counters["sim_seconds"] = static_cast<double>(ran) * kFrame;
    state.counters["speedup"] = wall > 0 ? static_cast<double>(ran) * kFrame / wall : 0;
    state.counters["rss_start_mb"] = rssStart;
    state.counters["rss_growth_mb"] = rssPeak - rssStart;
    state.counters["bad_bodies"] = static_cast<double>(badBodies);
    state.counters["errors"] = static_cast<double>(errors);
    if (badBodies > 0) state.SkipWithError(("a body left the finite numbers: " + badBody).c_str());
    else if (errors > 0) state.SkipWithError(("an error was logged: " + firstError).c_str());
    else if (rssPeak - rssStart > kGrowthMb) state.SkipWithError("resident memory kept growing after start-up");
  }
}


}  // namespace

int main(int argc, char** argv) {
  for (int level : benchsupport::BundledLevels())
    benchmark::RegisterBenchmark("SoakLevel", SoakLevel)->Arg(level)->Iterations(1)->Unit(benchmark::kSecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
