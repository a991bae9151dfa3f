// `wildrun demo`: a small scene built in code, run for a few seconds, printing its log.
// It shows the frame at work: creation, first frames, a delayed call, a timed sequence and
// destruction.

#include "frontend/Commands.h"
#include "frontend/Flags.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

#include <cstdio>
#include <limits>
#include <string>

namespace frontend {

namespace {

// Counts its frames and reports once a second of game time.
class Heartbeat : public rt::Behaviour {
  RT_COMPONENT(Heartbeat, rt::Behaviour)
 public:
  float interval = 1;  // seconds between beats (game time)

  void Awake() override { rt::Log("Heartbeat awake on " + Name()); }
  void Start() override {
    rt::Log("Heartbeat starts");
    InvokeRepeating("Beat", interval, interval);
  }
  void Update() override { ++frames; }
  void Beat() { rt::Log("beat after " + std::to_string(frames) + " frames"); }

 private:
  int frames = 0;
};

RT_REGISTER(Heartbeat) {
  RT_FIELD(interval);
  RT_OP(Beat);
}

// Moves its object in a square, one side per second, then destroys itself.
class Walker : public rt::Behaviour {
  RT_COMPONENT(Walker, rt::Behaviour)
 public:
  void Start() override { StartSequence("Walk", Walk()); }

  rt::Sequence Walk() {
    const rt::Vec3 sides[] = {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}};
    for (rt::Vec3 side : sides) {
      co_await rt::WaitSeconds(1.0f);
      transform().Translate(side, rt::Space::World);
      rt::Vec3 p = transform().Position();
      char line[96];
      std::snprintf(line, sizeof line, "walker at (%.1f, %.1f, %.1f)", p.x, p.y, p.z);
      rt::Log(line);
    }
    rt::Log("walker done; destroying it");
    rt::Destroy(&gameObject());
  }
  void OnDestroy() override { rt::Log("walker destroyed"); }
};

RT_REGISTER(Walker) {}

int RunDemo(int frames, float dt) {
  rt::SetLogEcho(rt::LogEcho::None);
  int sink = rt::AddLogSink([](const rt::LogEntry& e) {
    std::printf("frame %4lld  t=%6.2fs  [%s] %s\n", static_cast<long long>(e.frame), e.time, e.kind.c_str(),
                e.text.c_str());
  });
  {
    rt::Engine engine;
    rt::GameObject* root = engine.CreateObject("Demo");
    root->AddComponent<Heartbeat>();
    rt::GameObject* walker = engine.CreateObject("Walker", &root->transform());
    walker->AddComponent<Walker>();
    engine.RunFrames(frames, dt);
    rt::Log("ran " + std::to_string(engine.FrameCount()) + " frames, " + std::to_string(engine.ObjectCount()) +
            " objects left");
  }
  rt::RemoveLogSink(sink);
  return 0;
}

}  // namespace

void AddDemoCommand(CLI::App& app, std::function<int()>& run) {
  auto* cmd = app.add_subcommand("demo", "Run a small scene built in code and print its log");
  auto frames = std::make_shared<int>(300);
  auto dt = std::make_shared<float>(1.0f / 60.0f);
  cmd->add_option("--frames", *frames, "Frames to run")
      ->check(WholeNumber("a number of frames", 1, std::numeric_limits<int>::max()));
  cmd->add_option("--dt", *dt, "Frame time in seconds")->check(PositiveSeconds("a frame time in seconds"));
  cmd->callback([&run, frames, dt] { run = [frames, dt] { return RunDemo(*frames, *dt); }; });
}

}  // namespace frontend
