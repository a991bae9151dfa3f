// Cost of the frame itself: many behaviours with empty callbacks, and many sequences that
// wait one frame at a time. Both loops must stay free of heap allocation once warm.

#include "platform/core/Engine.h"

#include <benchmark/benchmark.h>

namespace {

class Idle : public rt::Behaviour {
  RT_COMPONENT(Idle, rt::Behaviour)
 public:
  void FixedUpdate() override {}
  void Update() override {}
  void LateUpdate() override {}
};
RT_REGISTER(Idle) {}

class Waiter : public rt::Behaviour {
  RT_COMPONENT(Waiter, rt::Behaviour)
 public:
  long resumes = 0;
  rt::Sequence Loop() {
    for (;;) {
      ++resumes;
      co_await rt::NextFrame();
    }
  }
};
RT_REGISTER(Waiter) {}

void BM_FrameOfEmptyBehaviours(benchmark::State& state) {
  rt::Engine engine;
  const auto count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) engine.CreateObject("Idle")->AddComponent<Idle>();
  engine.RunFrames(3, 0.02f);
  for (auto _ : state) engine.Frame(0.02f);
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["behaviours"] = count;
}
BENCHMARK(BM_FrameOfEmptyBehaviours)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_FrameResumingWaitingSequences(benchmark::State& state) {
  rt::Engine engine;
  const auto count = static_cast<int>(state.range(0));
  // A hundred behaviours each running a hundred sequences, like a crowd of animals.
  std::vector<Waiter*> waiters;
  for (int i = 0; i < count / 100; ++i) waiters.push_back(engine.CreateObject("Waiter")->AddComponent<Waiter>());
  for (int i = 0; i < count; ++i) {
    Waiter* w = waiters[static_cast<size_t>(i) % waiters.size()];
    w->StartSequence("Loop", w->Loop());
  }
  engine.RunFrames(3, 0.02f);
  for (auto _ : state) engine.Frame(0.02f);
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["sequences"] = count;
}
BENCHMARK(BM_FrameResumingWaitingSequences)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
