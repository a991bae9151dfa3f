#pragma once
// What the play window's developer overlay (F1) shows, read after each frame: the frame time
// (wall clock, between shown frames), the engine's own share of it and, within that, the
// physics steps and the navigation agents, the object count, the scene, and the level being
// played with its goal and how far it has come (from the run's session and mission
// controller; in the menu, the level chosen there). Times are smoothed over about ten frames
// so they can be read.
//
// While shown it turns the engine's timing on, and off again when hidden, so a run without
// the overlay measures nothing. Draw() needs the window's context current. Main thread only.

#include "platform/render/ui/DevOverlay.h"

namespace rt {
class Engine;
}

namespace frontend {

class PlayOverlay {
 public:
  bool Shown() const { return shown_; }
  void SetShown(rt::Engine& engine, bool shown);
  // Draws the panel over the bound framebuffer (width x height pixels) after a frame that
  // took `frameSeconds` of wall clock.
  void Draw(rt::Engine& engine, double frameSeconds, int width, int height);
  void ReleaseGl() { overlay_.ReleaseGl(); }

 private:
  rt::DevOverlay overlay_;
  bool shown_ = false;
  // Smoothed times (ms); `primed_` once they hold a first frame.
  bool primed_ = false;
  double frameMs_ = 0, engineMs_ = 0, physicsMs_ = 0, navigationMs_ = 0;
};

}  // namespace frontend
