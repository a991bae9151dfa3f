// Cost of drawing one frame of the bundled gameplay scene at 1280x720 in the headless
// context (software rendering where there is no GPU): the level loaded as the menu starts
// it, a second of play run at 30 frames per second, then frames drawn over and over.
//
// One iteration is one frame drawn and finished (glFinish), the scene unchanged between
// frames. Counters, per frame:
//   ms_per_frame  wall-clock time of the frame;
//   draw_calls    every draw call, the shadow pass's included;
//   triangles     triangles drawn in the camera's view.

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/render/GlContext.h"
#include "platform/render/SceneRenderer.h"
#include "platform/scene/SceneManager.h"
#include "platform/setup/StandardSystems.h"
#include "session/Session.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

constexpr float kFrame = 1.0f / 30;  // s
constexpr int kWidth = 1280, kHeight = 720;

void RenderGamePlay(benchmark::State& state) {
  std::string whyNot;
  auto gl = rt::HeadlessGl::Create(whyNot);
  if (!gl) {
    state.SkipWithError(whyNot.c_str());
    return;
  }
  auto store = rt::PreferenceStore::OpenInMemory();
  rt::ScopedPlayerPrefs prefs{*store};
  rt::SetLogEcho(rt::LogEcho::Problems);
  rt::Engine engine;
  rt::InstallStandardSystems(engine);
  game::Session::Of(engine).LevelNumber = static_cast<int>(state.range(0));
  auto loaded = engine.Get<rt::SceneManager>().LoadScene("GamePlay");
  if (!loaded.Ok()) {
    state.SkipWithError(loaded.Error().c_str());
    return;
  }
  engine.RunFrames(30, kFrame);

  rt::RenderTarget target(kWidth, kHeight);
  target.Bind();
  auto& renderer = rt::SceneRenderer::Of(engine);
  rt::SceneRenderer::Stats stats = renderer.Render(kWidth, kHeight);  // makes the GL objects
  glFinish();
  double totalMs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    stats = renderer.Render(kWidth, kHeight);
    glFinish();
    totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["ms_per_frame"] = benchmark::Counter(totalMs, benchmark::Counter::kAvgIterations);
  state.counters["draw_calls"] = stats.drawCalls;
  state.counters["triangles"] = stats.triangles;
}

BENCHMARK(RenderGamePlay)->ArgName("level")->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
