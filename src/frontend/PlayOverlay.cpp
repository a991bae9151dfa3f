/*
 * Turns the engine's frame statistics and the state of the current mission into rows of text on a
 * panel drawn over the picture. Draw averages the four times, then lists them with the object
 * count, the scene, the level and its goal. SetShown has to turn the panel on first: until then
 * Draw returns at once, and the engine's timing is switched by the same call.
 */
#include "frontend/PlayOverlay.h"

#include "missions/GameManager.h"
#include "platform/core/Engine.h"
#include "session/Session.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace frontend {

namespace {

constexpr double kSmoothing = 0.1;  // weight of the newest frame in the shown times

// A running average: with 10 shown and 20 just measured, the result is 10 + (20 - 10) * 0.1 = 11.
// An unprimed value takes the measurement whole, so the display need not climb from zero.
void Smooth(double& shown, double latest, bool primed) {
  shown = primed ? shown + (latest - shown) * kSmoothing : latest;
}

// The running level's goal and where it stands, into `text`.
void DescribeGoal(const game::GameManager& mission, char* text, size_t size) {
  // The index is not checked here; Draw calls this only after testing CurrentLevel against the
  // size of the list.
  const game::LevelDetails& level = mission.level[static_cast<size_t>(mission.CurrentLevel)];
  if (mission.GameCompleted) {
    std::snprintf(text, size, "completed");
    return;
  }
  if (mission.GameFailed) {
    std::snprintf(text, size, "failed");
    return;
  }
  int used = 0;
  if (level.isKillsLevel)
    used = std::snprintf(text, size, "kill %d (%d so far)", level.NumbersToKill, mission.KilledByPlayer);
  // A level can have both goals, and then the time follows the kills after a comma. snprintf
  // returns the length it wanted to write, so `used` can exceed the buffer; without this test
  // `size - used` would wrap around.
  if (level.isTimeLevel && used >= 0 && static_cast<size_t>(used) < size) {
    // Whole seconds as the game's own time display counts them.
    const int left = static_cast<int>(std::floor(std::max(mission.TimeLeft, 0.0f)));
    // With 125.9 seconds left this prints "2:05 left".
    std::snprintf(text + used, size - static_cast<size_t>(used), "%s%d:%02d left", used > 0 ? ", " : "", left / 60,
                  left % 60);
  } else if (!level.isKillsLevel) {
    std::snprintf(text, size, "reach the end of the level");
  }
}

}  // namespace

void PlayOverlay::SetShown(rt::Engine& engine, bool shown) {
  shown_ = shown;
  // Averages from before the panel was hidden are stale, so the next drawn frame starts them
  // afresh.
  primed_ = false;
  engine.SetTiming(shown);
}

void PlayOverlay::Draw(rt::Engine& engine, double frameSeconds, int width, int height) {
  if (!shown_) return;
  const rt::FrameStats& stats = engine.Stats();
  Smooth(frameMs_, frameSeconds * 1000, primed_);
  Smooth(engineMs_, stats.frameMs, primed_);
  Smooth(physicsMs_, stats.physicsMs, primed_);
  Smooth(navigationMs_, stats.navigationMs, primed_);
  primed_ = true;

  overlay_.Begin(width, height);
  overlay_.Row("frame", "%.1f ms (%.0f fps)", frameMs_, frameMs_ > 0 ? 1000 / frameMs_ : 0.0);
  overlay_.Row("game", "%.2f ms", engineMs_);
  overlay_.Row("physics", "%.2f ms (%d step%s)", physicsMs_, stats.fixedSteps, stats.fixedSteps == 1 ? "" : "s");
  overlay_.Row("navigation", "%.2f ms", navigationMs_);
  overlay_.Row("objects", "%zu", engine.ObjectCount());
  overlay_.Row("scene", "%s", engine.ActiveScene().name.c_str());
  const game::Session& session = game::Session::Of(engine);
  const game::GameManager* mission = session.gameManager.Get();
  // Without a mission, or with a level index outside its list, the rows fall back to the session's
  // level number.
  if (mission && mission->CurrentLevel >= 0 && static_cast<size_t>(mission->CurrentLevel) < mission->level.size()) {
    char goal[96];
    DescribeGoal(*mission, goal, sizeof goal);
    // CurrentLevel counts from 0, the row from 1.
    overlay_.Row("level", "%d of %zu", mission->CurrentLevel + 1, mission->level.size());
    overlay_.Row("goal", "%s", goal);
  } else {
    overlay_.Row("level", "%d chosen in the menu", session.LevelNumber);
    overlay_.Row("goal", "none outside a mission");
  }
  overlay_.Draw();
}

}  // namespace frontend
