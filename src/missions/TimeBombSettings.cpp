/*
 * Runs the common countdown of a set of planted bombs and decides how it ends. Start hides the
 * bombs and resets the counters; PlantTimeBomb shows them and lets the time run in Update. Each
 * bomb the player touches raises the shared BombsDisposed count, and reaching the size of the set
 * completes the mission. If time runs out first, BlastBombs flags the bombs, which explode in
 * their own Update.
 */
#include "missions/TimeBombSettings.h"

#include "missions/GameManager.h"
#include "missions/TimeBomb.h"

namespace game {

RT_REGISTER(TimeBombSettings) {
  t.Order(TimeBombSettings::kExecutionOrder);
  RT_FIELD(isTimeBombsPlanted);
  RT_FIELD(TimeLeft);
  RT_FIELD(Beep1);
  RT_FIELD(BlastSound);
  RT_FIELD(TimeBombs);
  RT_FIELD(BombDisposeButton);
  RT_FIELD(BombDisposingSlideBar);
  RT_OP(PlantTimeBomb);
  RT_OP(BlastBombs);
  RT_OP(OnBombDisposingDown);
  RT_OP(OnBombDisposingUp);
  RT_OP(DisposeBombs);
  RT_OP(BeepSound);
}

namespace {
rt::GameObject* BarPanel(rt::Image* bar) {
  rt::Transform* parent = bar ? bar->transform().Parent() : nullptr;
  return parent ? &parent->gameObject() : nullptr;
}
}  // namespace

void TimeBombSettings::Start() {
  for (auto& bomb : TimeBombs) SetActiveIfPresent(bomb, false);
  bombsToDispose() = static_cast<int>(TimeBombs.size());
  BombsDisposed() = 0;
  // Arms the beeping, the blast and the completion once each; their conditions stay true in later
  // frames and would otherwise fire again.
  checkOnce = check2 = check3 = true;
  disposingBomb = false;
}

void TimeBombSettings::Update() {
  // The last step usually lands below zero (0.01 s left minus a 0.02 s frame gives -0.01), and a
  // negative value is what ends BeepEverySecond.
  if (isTimeBombsPlanted && TimeLeft > 0) TimeLeft -= rt::Time::DeltaTime();
  if (TimeLeft <= kBeepFromS && checkOnce) {
    StartSequence("BeepSound", BeepSound());
    checkOnce = false;
  }
  if (TimeLeft <= 0 && check2) {
    BlastBombs();
    check2 = false;
  }
  if (disposingBomb && BombDisposingSlideBar) BombDisposingSlideBar->fillAmount += kDisposeFillPerS * rt::Time::DeltaTime();
  if (BombsDisposed() >= bombsToDispose() && check3) {
    check3 = false;
    if (GameManager* manager = GameManager::Instance().Get()) manager->GameCompleted = true;
  }
}

void TimeBombSettings::PlantTimeBomb() {
  // Planting after a disposal would bring disposed bombs back into the scene, so it is refused.
  if (BombsDisposed() != 0) return;
  isTimeBombsPlanted = true;
  // The mission's own clock counts down with the bombs.
  if (GameManager* manager = GameManager::Instance().Get()) manager->TimeLeft = TimeLeft;
  for (auto& bomb : TimeBombs) SetActiveIfPresent(bomb, true);
}

void TimeBombSettings::BlastBombs() {
  // Disposed bombs are inactive: their request stays unanswered and they never explode.
  for (auto& bomb : TimeBombs) {
    if (!bomb) continue;
    if (auto* timeBomb = bomb->GetComponent<TimeBomb>()) timeBomb->hasExploded = true;
  }
  // Played once for the whole set, since TimeBomb::Explode sounds only the player's own bomb.
  PlayMissionSound(BlastSound);
}

void TimeBombSettings::OnBombDisposingDown() {
  disposingBomb = true;
  if (rt::GameObject* panel = BarPanel(BombDisposingSlideBar.Get())) panel->SetActive(true);
}

void TimeBombSettings::OnBombDisposingUp() {
  disposingBomb = false;
  // Letting go discards the progress, so the next press fills the bar from empty.
  if (BombDisposingSlideBar) BombDisposingSlideBar->fillAmount = 0;
  if (rt::GameObject* panel = BarPanel(BombDisposingSlideBar.Get())) panel->SetActive(false);
}

// TimeLeft goes by reference, so the running sequence follows the countdown as Update lowers it.
rt::Sequence TimeBombSettings::BeepSound() { return BeepEverySecond(Beep1, TimeLeft); }

}  // namespace game
