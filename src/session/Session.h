#pragma once
// The game session: the values that cross scenes and the game-wide single instances, one
// record per run.
//
// The engine owns the record (an engine system, made on first use), so it lives exactly as
// long as the run: it survives every scene load and two engines in one process (tests, an
// autoplay of several levels) share nothing. The front end may fill it before the first scene
// loads (`wildrun run --level N` sets LevelNumber). Every other value is written by the game
// component named beside it and read by the others; the owning classes offer them under the
// same names (`MainMenuManager::LevelNumber()`, `GameManager::IsNext()`, ...).
// Main thread only.

#include "platform/core/Engine.h"
#include "platform/core/Notification.h"

namespace game {

class AdsManager;
class GameManager;
class MainMenuManager;

class Session : public rt::System {
 public:
  // The session of the engine running on this thread.
  static Session& Current() { return rt::Engine::Current().Get<Session>(); }
  static Session& Of(rt::Engine& engine) { return engine.Get<Session>(); }

  // Single instances; each is missing until its controller is created and once destroyed.
  rt::Ref<GameManager> gameManager;          // GameManager.Instance: the gameplay scene's controller
  rt::Ref<MainMenuManager> mainMenuManager;  // MainMenuManager.instance: the menu scene's controller
  rt::Ref<AdsManager> adsManager;            // AdsManager.instance: lives for the whole run

  // Level selection (MainMenuManager.LevelNumber): the level to play, 1-based. The menu
  // writes it when a level is chosen; the mission controller reads it on creation.
  int LevelNumber = 1;
  // Coming back from a mission through Next (GameManager.LevelNumberToActivate, .IsNext):
  // the 0-based index of the level just played, and whether the menu should preselect the
  // level after it. The mission controller writes them; the menu reads and clears IsNext.
  int LevelNumberToActivate = 0;
  bool IsNext = false;

  // Chosen guns (WeaponHandler.DefaultGun, .PrimaryGun, .SecondaryGun): gun numbers of the
  // three slots. The weapon shop writes them; the player's weapon inventory reads them.
  int DefaultGun = 0;
  int PrimaryGun = 0;
  int SecondaryGun = 0;

  // Touch controls instead of keys and axes (CrossPlatformControl.isMobile).
  bool isMobile = false;

  // The player's riding input (VehicleInput): written by the on-screen buttons and the keys in
  // a frame, read by every driving controller in the next fixed step.
  float gas = 0;              // throttle, -1 (reverse) .. 1 (forwards)
  float frontBrake = 0;       // 0 or 1
  float backBrake = 0;        // 0 or 1
  float steering = 0;         // -1 (left) .. 1 (right)
  float forceAccelerate = 0;  // boost, 0 or 1
  // A brake button or key went down / up; the argument is `isFront`.
  rt::Notification<bool> StartBreak;
  rt::Notification<bool> EndBreak;

  // Raised after a rewarded video's reward was granted (AdsManager.RewardedCallBack).
  rt::Notification<> RewardedCallBack;
  int adNumber = 0;  // AdsManager.adNumber: kept for scenes that name it, read by nothing
};

}  // namespace game
