// What loading a scene costs: checking a generated scene of N objects (each with a
// component holding numbers, a colour, a record array and references to other objects), and
// checking plus building it into a fresh engine. The first figure is the work an
// asynchronous load spreads over frames; the difference between the two is the one frame
// in which the scene is created.

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneFile.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

struct Waypoint {
  rt::Ref<rt::GameObject> at;
  float wait = 0;  // seconds
  RT_RECORD(Waypoint) {
    RT_FIELD(at);
    RT_FIELD(wait);
  }
};

class Patrol : public rt::Behaviour {
  RT_COMPONENT(Patrol, rt::Behaviour)
 public:
  float speed = 1;  // m/s
  int laps = 0;
  rt::Color colour;
  rt::Ref<rt::GameObject> leader;
  std::vector<Waypoint> route;
};

RT_REGISTER(Patrol) {
  RT_FIELD(speed);
  RT_FIELD(laps);
  RT_FIELD(colour);
  RT_FIELD(leader);
  RT_FIELD(route);
}

// N top-level objects "G0".."Gn", each with one child, each referring to its neighbours.
std::string MakeScene(int objects) {
  std::string text = R"({"name": "Bench", "objects": [)";
  for (int i = 0; i < objects; ++i) {
    std::string me = "G" + std::to_string(i), next = "G" + std::to_string((i + 1) % objects);
    text += (i ? "," : "");
    text += R"({"name": ")" + me + R"(", "id": ")" + me + R"(", "position": [1, 2, 3], "rotation": [0, 90, 0],)";
    text += R"("components": [{"type": "Patrol", "fields": {"speed": 2.5, "laps": 3, "colour": "#FF8000FF",)";
    text += R"("leader": {"ref": "#)" + next + R"("}, "route": [{"at": {"ref": ")" + next + R"(/Post"}, "wait": 1},)";
    text += R"({"at": {"ref": ")" + me + R"(/Post"}, "wait": 2}]}}],)";
    text += R"("children": [{"name": "Post", "position": [0, 0, 1]}]})";
  }
  return text + "]}";
}

void BM_CheckScene(benchmark::State& state) {
  const std::string text = MakeScene(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto errors = rt::ValidateSceneText(text, "bench.json");
    benchmark::DoNotOptimize(errors);
    if (!errors.empty()) state.SkipWithError(errors.front().Line().c_str());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_CheckAndBuildScene(benchmark::State& state) {
  const std::string text = MakeScene(static_cast<int>(state.range(0)));
  rt::SetLogEcho(rt::LogEcho::None);
  for (auto _ : state) {
    rt::Engine engine;
    rt::SceneReader reader(text, "bench.json", &engine);
    reader.CheckAll();
    reader.Build(engine);
    benchmark::DoNotOptimize(engine.ObjectCount());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_CheckScene)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckAndBuildScene)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
