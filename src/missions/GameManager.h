#pragma once
// The mission controller of the gameplay scene.
//
// One gameplay scene holds the objects of every level. On creation the controller picks the
// record of the selected level, throws away the other levels' root objects, switches the
// chosen level's objects on and off and gives it its own sky and sunlight when it has them;
// from then on it polls the mission's goals every frame until the mission is completed or
// failed, and schedules the end screen 2 s later. A timed
// level's clock starts when the player gets control (on foot under the third-person camera,
// or riding), so an opening cut-scene does not eat into it. It is also the hub other
// components reach through GameManager::Instance: they add kills, set the outcome flags,
// rewrite the time left and ask for the next message.
//
// Its creation runs before every other gameplay component's (execution order), because
// computer-driven vehicles read Instance and CurrentLevel while they are created.

#include "missions/LevelDetails.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Sequence.h"
#include "platform/input/TouchTrackPad.h"
#include "platform/shooter/SoldierBrain.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "session/Session.h"

#include <string>
#include <vector>

namespace game {

class GameManager : public rt::Behaviour {
  RT_COMPONENT(GameManager, rt::Behaviour)
 public:
  // The single controller of the run's gameplay scene; the last created wins.
  static rt::Ref<GameManager>& Instance() { return Session::Current().gameManager; }
  static constexpr int kExecutionOrder = -1000;

  rt::Ref<rt::Component> terrain;     // not read by the mission logic
  rt::Ref<rt::Transform> TreesParent;  // not read by the mission logic
  bool TestMode = false;               // TestLevelNumber picks the level instead of the menu
  int TestLevelNumber = 1;             // 1-based
  std::vector<rt::Ref<rt::GameObject>> listeners;  // event-bus listeners, each once, in registration order

 private:
  rt::Ref<rt::GameObject> MainPlayer;  // the shared player of levels with UseMainPlayer

 public:
  int KilledByPlayer = 0;  // only ever incremented, by other components
  rt::Ref<rt::GameObject> FadeInOut;
  rt::Ref<rt::GameObject> MessageBox;
  rt::Ref<rt::Text> MessageText;
  float TimeLeft = 0;      // remaining mission time on time levels (s)
  rt::Ref<rt::Text> Timer;  // the time display; its parent object is the time panel
  rt::Ref<rt::TouchTrackPad> TppTrackPad;
  rt::Ref<rt::GameObject> LoadingPanel;
  rt::Ref<rt::Image> loadingBar;
  rt::Ref<rt::Image> LoadingCicle;
  rt::Ref<rt::Text> LoadingText;
  int CurrentLevel = 0;  // 0-based index of the running level

 private:
  bool RestoreHealthToggle = false;  // the health button is held

 public:
  bool GameCompleted = false;
  bool GameFailed = false;
  rt::Ref<rt::GameObject> GameCompletedPanel;
  rt::Ref<rt::GameObject> GameFailedPanel;
  rt::Ref<rt::GameObject> QuadBikeControlsPanel;
  rt::Ref<rt::GameObject> PlayerControlsPanel;
  rt::Ref<rt::GameObject> GamePausedPanel;
  rt::Ref<rt::GameObject> RateUsPanel;
  rt::Ref<rt::GameObject> BombDisposeButton;
  bool Proceed = false;
  int MessageToDisplay = 0;      // index of the next message of the level
  int MessageBeenDisplayed = 0;  // index of the message shown last
  std::vector<rt::Ref<rt::GameObject>> LevelObjects;  // one root object per level
  std::vector<LevelDetails> level;                    // one record per level
  rt::Ref<rt::AudioSource> _MainAudioSource;
  // Cross-scene values of the run (kept in the session):
  static int& LevelNumberToActivate() { return Session::Current().LevelNumberToActivate; }  // 0-based, level just played
  static bool& IsNext() { return Session::Current().IsNext; }  // the menu was reached through Next

  // The running level's record.
  LevelDetails& Level() { return level[static_cast<size_t>(CurrentLevel)]; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;

  // Level set-up and goals.
  void EnableLevelsEnemies();
  // Messages, fades and end screens.
  void DisplayMessage();
  void EnableMessageBox();
  void DisabelMessageBox();
  void FadeIn(bool isTrue);
  void FadeOut();
  void PauseGame();
  void ResumeGame();
  void MissionCompleted();
  void MissionFailed();
  void RateUs();
  // Leaving the scene through the loading screen.
  void LoadingScreen();
  void Home();
  void Restart();
  void Next();
  rt::Sequence LoadYourAsyncScene();
  // What the loading screen shows at load progress `p` (0..1).
  void ShowLoadingProgress(float p);
  // Event bus.
  void Register(rt::GameObject* listener);
  void PostEvent(rt::GameObject* eventSource);
  // Spoken lines: fetches `theText` from the text-to-speech service and plays it.
  void PlayTextToSpeech(const std::string& theText);
  rt::Sequence PlayTheAudio(std::string txt2Speech);
  // The address PlayTheAudio requests for `text` (the service's base address is a setting).
  static std::string TextToSpeechAddress(const std::string& text);
  static constexpr std::string_view kTextToSpeechBaseKey = "tts.baseUrl";
  // Control hand-over.
  void GiveControlToQuadBike(bool GiveControl);
  void ResetControls();
  void HealthButtonDown();
  void HealthButtonUp();
  // From riding or a cut-scene to walking, the walking character placed where `MyPos` is
  // (the object that entered the player trigger); the mini-map then follows it.
  void EnablePlayerQuad(rt::GameObject* MyPos);
  // Posts an event from the record's second enemy: animals that hear it flee.
  void FleetoTargetEnabled();
  // The proceed button: lets the first two levels' cut-scene camera go on, and plants the
  // level's time bombs when it has them.
  void DoProceed();
  // The bomb button: starts the countdown of the first bomb among the active objects.
  void TriggerBomb();
  // The running level's record operations, callable by name (buttons, triggers, delayed
  // calls): see LevelDetails.
  void EnableTPC() { Level().EnableTPC(); }
  void GetCotrolBack() { Level().GetCotrolBack(); }
  void RestoreHealthPanel() { Level().RestoreHealthPanel(); }
  // Activates every object of the record's AdditionalObjectsToActivate, in order.
  void AddtionalGoalsActivation();

  // The game's side of the shooter framework's deaths (ShooterHooks.cpp): an enemy soldier's
  // death event, the kill count of a dying character, and the player's reset after death.
  void OnSoldierDied(rt::SoldierBrain* soldier);
  void OnCharacterKilled(rt::GameObject* character);
  void OnDeathResetDue(rt::GameObject* character);

 private:
  void CleanListeners();
  void TrackGoals();
  void ShowTime();
  // The player moves on foot under the third-person camera, or rides: not an opening
  // cut-scene.
  bool PlayerHasControl() const;

  bool check = false;       // one-shot: second enemy wave
  bool checkOnce = false;   // one-shot: enemy spawning
  bool checkTwice = false;  // one-shot: health restore
  bool check3 = false;      // one-shot: end-screen scheduling
  bool clockRunning_ = false;  // a timed level's clock counts down (from the hand-over on)
  bool isEnemiesCountLevel = false;
  float minutes = 0, seconds = 0;  // last values shown on the time display
  // What ShowTime last wrote (empty before the first time), so that a second that has not
  // passed formats nothing.
  float minutesShown_ = 0, secondsShown_ = 0;
  char timeShown_[48] = "";
  int EGCount = 0;                 // next enemy group to release
  int NumbersToActivate = 0;       // kill count that releases the second wave
  std::string LevelToActivate;     // scene the loading sequence loads
};

}  // namespace game
