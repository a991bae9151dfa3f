#pragma once
// Where the wall-clock time of the engine's last frame went, for a developer's overlay.
//
// The record is off until a reader turns it on (Engine::SetTiming): while it is off nothing
// reads the clock and the record keeps what it last held. While it is on, Engine::Frame clears
// it as the frame starts and measures the whole frame, and the physics and navigation systems
// add their share (and the physics library's step within it) through a FrameTimer as they run; read it between frames. The times never
// feed back into the simulation, so timing changes nothing about a run.

#include <chrono>

namespace rt {

class Engine;

struct FrameStats {
  double frameMs = 0;       // the whole of Engine::Frame (ms)
  double physicsMs = 0;     // the frame's physics steps together (ms)
  double bulletStepMs = 0;  // of those, the physics library's own step, without the runtime's sync (ms)
  double navigationMs = 0;  // the navigation agents' update (ms)
  int fixedSteps = 0;       // fixed steps the frame ran
};

// Adds the time from its construction to its end to one entry of `engine`'s record, when the
// engine's timing is on; otherwise it costs a test of a flag.
class FrameTimer {
 public:
  FrameTimer(Engine& engine, double FrameStats::*entry);
  ~FrameTimer();
  FrameTimer(const FrameTimer&) = delete;
  FrameTimer& operator=(const FrameTimer&) = delete;

 private:
  FrameStats* stats_;
  double FrameStats::*entry_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace rt
