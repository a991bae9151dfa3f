#pragma once
// The controller of a planted set of bombs; it lives on the child "TimeBombObject" of a
// level's root object, where the proceed button finds it.
//
// Until planted its bombs are inactive. The proceed button plants the set (PlantTimeBomb):
// the bombs appear, the set's countdown runs and becomes the mission's time left, and the
// set beeps through its last ten seconds. Touching every bomb in time completes the mission;
// when the time runs out every bomb still in place explodes in the next frame, and the blast
// sound plays once, for the whole set. Once a bomb has been disposed of the set cannot be
// planted again.
//
// The two counters are shared by every bomb and every set of the running engine (bombs add
// to BombsDisposed themselves); each set resets them before its first frame.
// Main thread only.

#include "platform/audio/AudioClip.h"
#include "platform/core/Engine.h"
#include "platform/core/Sequence.h"
#include "platform/ui/Image.h"

#include <vector>

namespace game {

// The bomb counters of an engine (a system, so two engines share nothing).
struct BombCounters : rt::System {
  int BombsDisposed = 0;   // bombs disposed of
  int bombsToDispose = 0;  // bombs in the set
};

class TimeBombSettings : public rt::Behaviour {
  RT_COMPONENT(TimeBombSettings, rt::Behaviour)
 public:
  // After the bombs' own Update in a frame, so that a blast asked for in one frame happens in
  // the bombs' next.
  static constexpr int kExecutionOrder = 100;
  static constexpr float kBeepFromS = 10;        // beeps from this much time left (s)
  static constexpr float kDisposeFillPerS = 0.2f;  // the dispose bar fills in 5 s of holding

  bool isTimeBombsPlanted = false;  // the countdown runs
  float TimeLeft = 0;               // countdown of the set (s); above 10 in the scene
  rt::Asset<rt::AudioClip> Beep1;
  rt::Asset<rt::AudioClip> BlastSound;
  std::vector<rt::Ref<rt::GameObject>> TimeBombs;  // the bombs, each with a TimeBomb
  rt::Ref<rt::GameObject> BombDisposeButton;       // not read
  rt::Ref<rt::Image> BombDisposingSlideBar;        // hold-to-dispose bar; its parent is its panel

  static int& BombsDisposed() { return rt::Engine::Current().Get<BombCounters>().BombsDisposed; }
  static int& bombsToDispose() { return rt::Engine::Current().Get<BombCounters>().bombsToDispose; }

  void Start() override;
  void Update() override;

  // The proceed button: plants the set, unless a bomb has been disposed of already.
  void PlantTimeBomb();
  void BlastBombs();
  void OnBombDisposingDown();
  void OnBombDisposingUp();
  void DisposeBombs() {}  // disposal happens by touching a bomb
  rt::Sequence BeepSound();

 private:
  bool checkOnce = false;  // one-shot: the beeping
  bool check2 = false;     // one-shot: the blast
  bool check3 = false;     // one-shot: the completion
  bool disposingBomb = false;  // the dispose button is held
};

}  // namespace game
