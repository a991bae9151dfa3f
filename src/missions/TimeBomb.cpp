#include "missions/TimeBomb.h"

#include "missions/GameManager.h"
#include "missions/TimeBombSettings.h"
#include "missions/TruckController.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace game {

RT_REGISTER(TimeBomb) {
  RT_FIELD(ExplosionEffect);
  RT_FIELD(hasExploded);
  RT_FIELD(Radius);
  RT_FIELD(ExplosionForce);
  RT_FIELD(isPlayerBomb);
  RT_FIELD(TimeToExplode);
  RT_FIELD(isTrigger);
  RT_FIELD(AutoComplete);
  RT_FIELD(Beep1);
  RT_FIELD(BlastSound);
  RT_FIELD(CountDownTimer);
  RT_OP(Explode);
  RT_OP(GameComplete);
  RT_OP(GameFailed);
  RT_OP(BeepSound);
}

void PlayMissionSound(const rt::Asset<rt::AudioClip>& clip) {
  GameManager* manager = GameManager::Instance().Get();
  if (!clip || !manager || !manager->_MainAudioSource) return;
  manager->_MainAudioSource->PlayOneShot(clip);
}

void TimeBomb::FormatCountdown(float seconds, std::string& out) {
  // Whole seconds, rounded; the frames that pass zero read 00 rather than a negative time.
  const long total = std::max(std::lround(seconds), 0L);
  char text[32];
  std::snprintf(text, sizeof text, "%02ld : %02ld", total / 60, total % 60);
  out.assign(text);
}

void TimeBomb::Start() {
  check = true;
  checkOnce = true;
}

void TimeBomb::Update() {
  if (hasExploded) {
    Explode();
    hasExploded = false;
  }
  if (!isTrigger) return;

  if (isPlayerBomb && TimeToExplode >= 0) {
    TimeToExplode -= rt::Time::DeltaTime();
    if (rt::Text* label = CountDownTimer.Get()) {
      if (!label->gameObject().ActiveSelf()) label->gameObject().SetActive(true);
      FormatCountdown(TimeToExplode, label->text);
    }
  }
  // The blast waits for the next frame, so the label shows the end of the countdown once.
  if (TimeToExplode <= 0 && check) {
    hasExploded = true;
    check = false;
  }
  if (TimeToExplode <= kBeepFromS && checkOnce) {
    StartSequence("BeepSound", BeepSound());
    checkOnce = false;
  }
}

void TimeBomb::OnTriggerEnter(rt::Collider& other) {
  if (isPlayerBomb || !other.gameObject().CompareTag("Player")) return;
  // Touching a planted bomb disposes of it; the first one disposed of moves the story on.
  int& disposed = TimeBombSettings::BombsDisposed();
  if (disposed == 0) {
    if (GameManager* manager = GameManager::Instance().Get()) manager->DisplayMessage();
  }
  ++disposed;
  gameObject().SetActive(false);
}

void TimeBomb::Explode() {
  const rt::Vec3 centre = transform().Position();
  rt::GameObject* effect = ExplosionEffect ? rt::Instantiate(ExplosionEffect, centre, rt::Identity()) : nullptr;
  GameManager* manager = GameManager::Instance().Get();
  if (isPlayerBomb) {
    PlayMissionSound(BlastSound);
    // The countdown is over: its label goes with the blast rather than stay on 00 : 00.
    if (rt::Text* label = CountDownTimer.Get()) label->gameObject().SetActive(false);
    if (AutoComplete && manager) manager->GameCompleted = true;
  }
  if (effect) effect->transform().SetParent(&transform());

  // Throw what lies loose on the blast layer; what already has a body of its own stays put.
  const int found = rt::Physics::OverlapSphereNonAlloc(centre, Radius, inRange_, kBlastLayerMask,
                                                       rt::QueryTriggers::Collide);
  for (int i = 0; i < found; ++i) {
    rt::Collider* hit = inRange_[static_cast<size_t>(i)];
    rt::GameObject& object = hit->gameObject();
    const bool hadBody = object.GetComponent<rt::Rigidbody>() != nullptr;
    if (hit->isTrigger()) hit->SetIsTrigger(false);
    if (hadBody) continue;
    auto* body = object.AddComponent<rt::Rigidbody>();
    body->SetMass(kThrownMassKg);
    body->AddExplosionForce(ExplosionForce, centre, Radius, 0, rt::ForceMode::Impulse);
  }

  TruckController* truck = rt::Engine::Current().FindObjectOfType<TruckController>();
  if (found > 0) {
    if (truck) {
      truck->StopDriving();
      truck->IsTruckBlasted = true;
    } else {
      Invoke("GameComplete", 1.0f);
    }
  }
  // Any blast stops the truck; if nothing else completes the mission, its clock runs out.
  if (truck) {
    truck->StopDriving();
    if (manager) manager->TimeLeft = kTimeLeftAfterBlastS;
  }
  rt::Destroy(&gameObject(), kSelfDestroyS);
}

void TimeBomb::GameComplete() {
  if (GameManager* manager = GameManager::Instance().Get()) manager->GameCompleted = true;
}

void TimeBomb::GameFailed() {
  if (GameManager* manager = GameManager::Instance().Get()) manager->GameFailed = true;
}

rt::Sequence BeepEverySecond(const rt::Asset<rt::AudioClip>& beep, const float& secondsLeft) {
  for (;;) {
    PlayMissionSound(beep);
    co_await rt::WaitSeconds(1);
    if (secondsLeft < 0) co_return;
  }
}

rt::Sequence TimeBomb::BeepSound() { return BeepEverySecond(Beep1, TimeToExplode); }

}  // namespace game
