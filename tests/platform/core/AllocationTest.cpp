// A steady frame allocates nothing: a counting allocator watches a frame of behaviours,
// waiting sequences and a repeating delayed call once everything has warmed up.

#include "platform/core/Engine.h"

#include <gtest/gtest.h>

#include "support/CountingAllocator.h"

namespace {

class Spinner : public rt::Behaviour {
  RT_COMPONENT(Spinner, rt::Behaviour)
 public:
  float angle = 0;
  int beats = 0;
  void Update() override { angle += 90.0f * rt::Time::DeltaTime(); }
  void FixedUpdate() override { transform().Rotate(rt::Vec3{0, 1, 0}, 1.0f); }
  void Beat() { ++beats; }
  rt::Sequence Wait() {
    for (;;) co_await rt::NextFrame();
  }
  rt::Sequence Pause() {
    for (;;) co_await rt::WaitSeconds(0.05f);
  }
};

RT_REGISTER(Spinner) { RT_OP(Beat); }

TEST(AllocationTest, SteadyFrameAllocatesNothing) {
  rt::Engine engine;
  std::vector<Spinner*> spinners;
  for (int i = 0; i < 200; ++i) {
    auto* s = engine.CreateObject("S" + std::to_string(i))->AddComponent<Spinner>();
    s->StartSequence("Wait", s->Wait());
    s->StartSequence("Pause", s->Pause());
    spinners.push_back(s);
  }
  spinners[0]->InvokeRepeating("Beat", 0.02f, 0.02f);
  engine.RunFrames(10, 0.02f);  // warm up: starts, phase lists, queues

  long allocated = 0;
  {
    testsupport::AllocationCounter counter;
    engine.RunFrames(50, 0.02f);
    allocated = counter.Count();
  }
  EXPECT_EQ(allocated, 0) << "steady frames must not allocate";
  EXPECT_GT(spinners[0]->beats, 40);
}

}  // namespace
