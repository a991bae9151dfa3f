#include "missions/GameManager.h"

#include "menu/AdsManager.h"
#include "menu/LoadingProgress.h"
#include "menu/MainMenuManager.h"
#include "menu/StoredKeys.h"
#include "missions/ByName.h"
#include "missions/FadeBlack.h"
#include "session/LevelNames.h"
#include "platform/app/Application.h"
#include "platform/camera/FreeLookRig.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/MiniMap.h"
#include "platform/shooter/CharacterMotor.h"
#include "platform/shooter/ShooterEvents.h"
#include "platform/shooter/ThirdPersonCamera.h"
#include "platform/web/Web.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace game {


RT_REGISTER(GameManager) {
  t.Order(GameManager::kExecutionOrder);
  RT_FIELD(terrain);
  RT_FIELD(TreesParent);
  RT_FIELD(TestMode);
  RT_FIELD(TestLevelNumber);
  RT_FIELD(MainPlayer);
  RT_FIELD(KilledByPlayer);
  RT_FIELD(FadeInOut);
  RT_FIELD(MessageBox);
  RT_FIELD(MessageText);
  RT_FIELD(TimeLeft);
  RT_FIELD(Timer);
  RT_FIELD(TppTrackPad);
  RT_FIELD(LoadingPanel);
  RT_FIELD(loadingBar);
  RT_FIELD(LoadingCicle);
  RT_FIELD(LoadingText);
  RT_FIELD(GameCompleted);
  RT_FIELD(GameFailed);
  RT_FIELD(GameCompletedPanel);
  RT_FIELD(GameFailedPanel);
  RT_FIELD(QuadBikeControlsPanel);
  RT_FIELD(PlayerControlsPanel);
  RT_FIELD(GamePausedPanel);
  RT_FIELD(RateUsPanel);
  RT_FIELD(BombDisposeButton);
  RT_FIELD(Proceed);
  RT_FIELD(MessageToDisplay);
  RT_FIELD(MessageBeenDisplayed);
  RT_FIELD(LevelObjects);
  RT_FIELD(level);

  RT_OP(EnableLevelsEnemies);
  RT_OP(DisplayMessage);
  RT_OP(EnableMessageBox);
  RT_OP(DisabelMessageBox);
  RT_OP(FadeIn);
  RT_OP(FadeOut);
  RT_OP(PauseGame);
  RT_OP(ResumeGame);
  RT_OP(MissionCompleted);
  RT_OP(MissionFailed);
  RT_OP(RateUs);
  RT_OP(LoadingScreen);
  RT_OP(Home);
  RT_OP(Restart);
  RT_OP(Next);
  RT_OP(Register);
  RT_OP(PostEvent);
  RT_OP(PlayTextToSpeech);
  RT_OP(GiveControlToQuadBike);
  RT_OP(ResetControls);
  RT_OP(HealthButtonDown);
  RT_OP(HealthButtonUp);
  RT_OP(EnablePlayerQuad);
  RT_OP(FleetoTargetEnabled);
  RT_OP(DoProceed);
  RT_OP(TriggerBomb);
  RT_OP(EnableTPC);
  RT_OP(GetCotrolBack);
  RT_OP(RestoreHealthPanel);
  RT_OP(AddtionalGoalsActivation);
}

namespace {
// The pattern "00": rounded to a whole number, at least two digits, zero-padded. Short
// enough for the string's own buffer, so no allocation.
std::string TwoDigits(float value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02.0f", std::round(value));
  return text;
}

// What the mini-map follows: the running record's MiniMapPlayer, or its LevelPlayer.
rt::GameObject* MiniMapFollowed() {
  GameManager* manager = GameManager::Instance().Get();
  if (!manager || manager->CurrentLevel < 0 || manager->CurrentLevel >= static_cast<int>(manager->level.size())) {
    return nullptr;
  }
  const LevelDetails& record = manager->Level();
  return record.MiniMapPlayer ? record.MiniMapPlayer.Get() : record.LevelPlayer.Get();
}
}  // namespace

void GameManager::Awake() {
  // Global audio follows the stored sound switch: paused unless it is exactly 1.
  rt::AudioListener::SetPause(rt::PlayerPrefs::GetInt(keys::kSoundsOn) != 1);

  int levelNumber = TestMode ? TestLevelNumber : MainMenuManager::LevelNumber();
  CurrentLevel = levelNumber - 1;
  if (CurrentLevel < 0 || CurrentLevel >= static_cast<int>(level.size()) ||
      CurrentLevel >= static_cast<int>(LevelObjects.size())) {
    // The menu offers only levels that exist; refuse to index past the records, and leave no
    // level's objects running without a mission to drive them.
    rt::LogError("GameManager: level " + std::to_string(levelNumber) + " does not exist (the scene has " +
                 std::to_string(level.size()) + " level records); every level's objects are removed and the controller is disabled");
    for (auto& root : LevelObjects) {
      if (root) rt::Destroy(root.Get());
    }
    SetEnabled(false);
    return;
  }
  LevelDetails& record = Level();
  if (record.UseMainPlayer) record.LevelPlayer = MainPlayer;
  if (record.DoChangePositionInStart && record.LevelPlayer && record.PlayerPosition) {
    record.LevelPlayer->transform().SetPosition(record.PlayerPosition->Position());
  }
  rt::GameObject* keep = LevelObjects[static_cast<size_t>(CurrentLevel)].Get();
  for (auto& root : LevelObjects) {
    if (root && root.Get() != keep) rt::Destroy(root.Get());
  }
  for (auto& o : record.ObjectsToDisable) SetActiveIfPresent(o, false);
  for (auto& o : record.ObjectsToEnable) SetActiveIfPresent(o, true);
  if (LevelLook* look = record.Look.Get()) look->Apply();

  isEnemiesCountLevel = false;
  check = checkOnce = checkTwice = check3 = true;
  EGCount = 0;
  Instance() = this;
  rt::MiniMap::SetFollowSource(rt::Engine::Current(), &MiniMapFollowed);
  Proceed = false;
  DisplayMessage();
}

void GameManager::OnEnable() {
  // Shots and hits of the shooter framework are noises on the event bus.
  rt::ShooterEvents::Current().ProjectileFired.Subscribe(this, &GameManager::PostEvent);
  rt::ShooterEvents::Current().HitEffectShown.Subscribe(this, &GameManager::PostEvent);
  // Deaths in the shooter framework drive the mission.
  rt::ShooterEvents::Current().SoldierDied.Subscribe(this, &GameManager::OnSoldierDied);
  rt::ShooterEvents::Current().CharacterKilled.Subscribe(this, &GameManager::OnCharacterKilled);
  rt::ShooterEvents::Current().DeathResetDue.Subscribe(this, &GameManager::OnDeathResetDue);
}

void GameManager::OnDisable() {
  rt::ShooterEvents::Current().ProjectileFired.Unsubscribe(this, &GameManager::PostEvent);
  rt::ShooterEvents::Current().HitEffectShown.Unsubscribe(this, &GameManager::PostEvent);
  rt::ShooterEvents::Current().SoldierDied.Unsubscribe(this, &GameManager::OnSoldierDied);
  rt::ShooterEvents::Current().CharacterKilled.Unsubscribe(this, &GameManager::OnCharacterKilled);
  rt::ShooterEvents::Current().DeathResetDue.Unsubscribe(this, &GameManager::OnDeathResetDue);
}

void GameManager::Start() {
  LevelDetails& record = Level();
  record.CallStart();
  if (record.ThirdPersonCam) {
    if (auto* follow = record.ThirdPersonCam->gameObject().GetComponent<rt::ThirdPersonCamera>()) {
      follow->SetTarget(record.LevelPlayer ? record.LevelPlayer->GetComponent<rt::CharacterMotor>() : nullptr);
    }
  }
  if (record.isTimeLevel) TimeLeft = record.LevelTime;
  clockRunning_ = false;
  if (Timer) {
    if (rt::Transform* panel = Timer->transform().Parent()) panel->gameObject().SetActive(record.isTimeLevel);
  }
  if (record.EnemiesGroup && !record.EnemyGroupsObj.empty()) {
    isEnemiesCountLevel = true;
    NumbersToActivate = static_cast<int>(record.EnemyGroupsObj[static_cast<size_t>(EGCount)].EnemyGroupsArray.size());
  }
  GiveControlToQuadBike(record.IsUserQuadBikeLevel);
  _MainAudioSource = GetComponent<rt::AudioSource>();
  SetActiveIfPresent(BombDisposeButton, false);
}

void GameManager::Update() {
  if (rt::Input::GetKeyDown(rt::Key::U) && TppTrackPad) TppTrackPad->Reset();
  CleanListeners();

  // The training level's health restore: holding the button fills the bar in 10 s.
  if (Level().IsLevel1 && Level().Health) {
    rt::Image& health = *Level().Health;
    rt::Transform* panel = health.transform().Parent();
    if (panel && panel->gameObject().ActiveSelf() && RestoreHealthToggle) {
      health.fillAmount += 0.1f * rt::Time::DeltaTime();
    }
    if (health.fillAmount >= 1.0f && checkTwice) {
      Level().RestoreHealth();
      if (panel) panel->gameObject().SetActive(false);
      checkTwice = false;
    }
  }

  if (Level().SpawnEnemies && checkOnce) {
    EnableLevelsEnemies();
    checkOnce = false;
  }

  if (!GameFailed && !GameCompleted) TrackGoals();

  // End screen, 2 s after the outcome is first seen. When both flags arrive together the
  // goal the player reached counts: the mission is completed.
  if (GameCompleted && check3) {
    if (GameFailed) rt::LogEvent("mission", "completed and failed in the same frame: completed wins");
    Invoke("MissionCompleted", 2.0f);
    check3 = false;
  } else if (GameFailed && !GameCompleted && check3) {
    Invoke("MissionFailed", 2.0f);
    check3 = false;
  }

  LevelDetails& record = Level();
  // Reaching or passing the first wave's size releases the next wave, once: two kills in one
  // frame, or a kill from outside the wave, must not skip past it.
  if (KilledByPlayer >= NumbersToActivate && check && isEnemiesCountLevel) {
    record.EnemiesGroup = true;
    check = false;
  }
  if (record.EnemiesGroup && isEnemiesCountLevel && EGCount < static_cast<int>(record.EnemyGroupsObj.size())) {
    record.EnemyGroupsObj[static_cast<size_t>(EGCount)].ActivateEnemies();
    ++EGCount;
    record.EnemiesGroup = false;
  }
}

bool GameManager::PlayerHasControl() const {
  const LevelDetails& record = level[static_cast<size_t>(CurrentLevel)];
  if (record.IsUserQuadBikeLevel) return true;
  // On foot the player is in control once the third-person camera shows him: an opening
  // cut-scene keeps it off until its hand-over.
  const rt::Camera* follow = record.ThirdPersonCam.Get();
  return !follow || follow->gameObject().ActiveInHierarchy();
}

void GameManager::TrackGoals() {
  const LevelDetails& record = Level();
  if (record.isTimeLevel) {
    // The clock starts when the player gets control, not while an opening cut-scene plays;
    // until then the panel shows the whole time.
    if (!clockRunning_) clockRunning_ = PlayerHasControl();
    if (clockRunning_ && TimeLeft <= 0) {
      GameFailed = true;
    } else if (clockRunning_) {
      TimeLeft -= rt::Time::DeltaTime();
    }
    const float t = std::max(TimeLeft, 0.0f);
    minutes = std::floor(t / 60.0f);
    seconds = std::floor(std::fmod(t, 60.0f));
    ShowTime();
  }
  if (KilledByPlayer >= record.NumbersToKill && record.isKillsLevel) GameCompleted = true;
}

void GameManager::ShowTime() {
  rt::Text* label = Timer.Get();
  if (!label) return;
  // The display changes once a second; between, it is left as it is unless something else
  // wrote over it.
  if (timeShown_[0] != '\0' && minutes == minutesShown_ && seconds == secondsShown_ && label->text == timeShown_)
    return;
  // Formatted in place: assigning into the label's own buffer allocates nothing.
  std::snprintf(timeShown_, sizeof timeShown_, "TIME LEFT: %s:%s", TwoDigits(minutes).c_str(),
                TwoDigits(seconds).c_str());
  label->text.assign(timeShown_);
  minutesShown_ = minutes;
  secondsShown_ = seconds;
}

void GameManager::EnableLevelsEnemies() {
  if (Level().IsLevel1) Level().EnableEnemies();
}

// Registration already keeps each listener once, so a frame only drops the destroyed ones: one
// pass in order, nothing sorted.
void GameManager::CleanListeners() {
  std::erase_if(listeners, [](const rt::Ref<rt::GameObject>& r) { return !r; });
}

// An object registered again (an animal started a second time) keeps its first place.
void GameManager::Register(rt::GameObject* listener) {
  if (!listener) return;
  const rt::Ref<rt::GameObject> ref(listener);
  if (std::find(listeners.begin(), listeners.end(), ref) == listeners.end()) listeners.push_back(ref);
}

void GameManager::PostEvent(rt::GameObject* eventSource) {
  // A listener may register or post in turn; walk the entries present now.
  const size_t count = listeners.size();
  for (size_t i = 0; i < count && i < listeners.size(); ++i) {
    if (rt::GameObject* listener = listeners[i].Get()) listener->SendMessage("ReceiveEvent", rt::Ref<rt::GameObject>(eventSource));
  }
}

void GameManager::PlayTextToSpeech(const std::string& theText) {
  // Each line runs on its own: a second call while one downloads starts a second download.
  StartSequence("PlayTheAudio", PlayTheAudio(theText));
}

std::string GameManager::TextToSpeechAddress(const std::string& text) {
  // A base that serves nothing by default: without the setting a line fails and is logged.
  std::string base = rt::Application::CurrentSettings().GetString(kTextToSpeechBaseKey, "http://127.0.0.1:9");
  // The text is percent-encoded so that spaces, '&', '#' or '?' cannot change the request.
  return base + "/translate_tts?ie=UTF-8&total=1&idx=0&textlen=32&client=tw-ob&q=" + rt::Web::EscapeQueryValue(text) +
         "&tl=En-au";
}

rt::Sequence GameManager::PlayTheAudio(std::string txt2Speech) {
  if (!rt::Application::InternetReachable()) {
    rt::Log("Error. Check internet connection!");
    co_return;
  }
  auto download = rt::Web::Get(TextToSpeechAddress(txt2Speech));
  co_await rt::WaitFor(download);
  const rt::WebResponse& response = download->Response();
  if (!response.Succeeded()) {
    rt::LogWarning("spoken line \"" + txt2Speech + "\" not played: " +
                   (response.error.empty() ? "HTTP status " + std::to_string(response.status) : response.error));
    co_return;
  }
  std::shared_ptr<const rt::AudioClip> clip;
  try {
    clip = rt::DecodeAudioClip("tts:" + txt2Speech, response.bytes);
  } catch (const rt::AudioError& e) {
    rt::LogWarning(std::string("spoken line not played: ") + e.what());
    co_return;
  }
  if (!_MainAudioSource) co_return;
  _MainAudioSource->clip = rt::Asset<rt::AudioClip>{"tts:" + txt2Speech, clip};
  _MainAudioSource->Play();
}

void GameManager::DisplayMessage() {
  FadeIn(true);
  Proceed = false;
  const auto& messages = Level().Message;
  if (messages.empty()) {
    rt::LogError("GameManager: level " + std::to_string(CurrentLevel + 1) + " has no messages");
    return;
  }
  if (MessageToDisplay == 0 || MessageToDisplay != MessageBeenDisplayed) Invoke("EnableMessageBox", 2.0f);
  const std::string& text = messages[static_cast<size_t>(MessageToDisplay)];
  if (MessageText) MessageText->text = text;
  rt::LogEvent("message", text);
  MessageBeenDisplayed = MessageToDisplay;
  if (MessageToDisplay < static_cast<int>(messages.size()) - 1) ++MessageToDisplay;
}

void GameManager::EnableMessageBox() { SetActiveIfPresent(MessageBox, true); }
void GameManager::DisabelMessageBox() { SetActiveIfPresent(MessageBox, false); }

void GameManager::FadeIn(bool isTrue) {
  if (!FadeInOut) return;
  if (!FadeInOut->ActiveSelf()) FadeInOut->SetActive(true);
  if (auto* fade = FadeInOut->GetComponent<FadeBlack>()) fade->m_Fading = isTrue;
  Invoke("FadeOut", 2.0f);
}

void GameManager::FadeOut() {
  if (!FadeInOut) return;
  if (auto* fade = FadeInOut->GetComponent<FadeBlack>()) fade->m_Fading = false;
}

void GameManager::PauseGame() {
  // A tiny positive scale rather than 0, so that nothing divides by a zero frame time.
  rt::Time::SetTimeScale(1e-15f);
  if (AdsManager* ads = AdsManager::instance().Get()) ads->ShowInterstitial();
}

void GameManager::ResumeGame() { rt::Time::SetTimeScale(1); }

void GameManager::MissionCompleted() {
  int unlocked = rt::PlayerPrefs::GetInt(keys::kLevelsUnlocked);
  if (CurrentLevel + 1 >= unlocked) rt::PlayerPrefs::SetInt(keys::kLevelsUnlocked, CurrentLevel + 2);
  SetActiveIfPresent(GameCompletedPanel, true);
  if (!rt::PlayerPrefs::HasKey(keys::kRateUs)) rt::PlayerPrefs::SetInt(keys::kRateUs, 0);
  if (rt::PlayerPrefs::GetInt(keys::kRateUs) == 0 && (CurrentLevel == 5 || CurrentLevel == 10)) {
    SetActiveIfPresent(RateUsPanel, true);
  }
  rt::LogEvent("mission", "completed level " + std::to_string(CurrentLevel + 1));
  if (AdsManager* ads = AdsManager::instance().Get()) ads->ShowPlexoADS();
}

void GameManager::MissionFailed() {
  SetActiveIfPresent(GameFailedPanel, true);
  rt::LogEvent("mission", "failed level " + std::to_string(CurrentLevel + 1));
  if (AdsManager* ads = AdsManager::instance().Get()) ads->ShowPlexoADS();
}

void GameManager::RateUs() {
  rt::PlayerPrefs::SetInt(keys::kRateUs, 1);
  rt::Application::OpenUrl(MainMenuManager::StorePageAddress());
}

void GameManager::LoadingScreen() {
  SetActiveIfPresent(LoadingPanel, true);
  StartSequence("LoadYourAsyncScene", LoadYourAsyncScene());
}

// Every way out sets the time scale back first: the 2 s wait is game time, and the way out
// may start from the pause screen.
void GameManager::Home() {
  rt::Time::SetTimeScale(1);
  LevelToActivate = "MainMenu";
  LoadingScreen();
}

void GameManager::Restart() {
  rt::Time::SetTimeScale(1);
  LevelToActivate = "GamePlay";
  LoadingScreen();
}

void GameManager::Next() {
  rt::Time::SetTimeScale(1);
  LevelNumberToActivate() = CurrentLevel;
  IsNext() = true;
  LevelToActivate = "MainMenu";
  LoadingScreen();
}

rt::Sequence GameManager::LoadYourAsyncScene() {
  co_await rt::WaitSeconds(2);
  // When the load is done the new scene replaces this one, and this sequence ends with it.
  auto load = rt::SceneManager::Current().LoadSceneAsync(LevelToActivate);
  while (!load->IsDone()) {
    ShowLoadingProgress(load->Progress());
    co_await rt::NextFrame();
  }
}

void GameManager::ShowLoadingProgress(float p) {
  ShowLoadProgress(p, LoadingText.Get(), loadingBar.Get(), LoadingCicle.Get());
}

void GameManager::GiveControlToQuadBike(bool GiveControl) {
  SetActiveIfPresent(QuadBikeControlsPanel, GiveControl);
  SetActiveIfPresent(PlayerControlsPanel, !GiveControl);
}

void GameManager::ResetControls() {
  if (TppTrackPad) TppTrackPad->Reset();
}

void GameManager::HealthButtonDown() { RestoreHealthToggle = true; }
void GameManager::HealthButtonUp() { RestoreHealthToggle = false; }

void GameManager::EnablePlayerQuad(rt::GameObject* MyPos) {
  LevelDetails& record = Level();
  DisplayMessage();
  if (rt::GameObject* player = record.LevelPlayer.Get()) {
    player->SetActive(true);
    if (MyPos) player->transform().SetPosition(MyPos->transform().Position());
  }
  SetActiveIfPresent(record.QuadBikePlayer, false);
  if (record.ThirdPersonCam) record.ThirdPersonCam->gameObject().SetActive(true);
  // A cut-scene camera carried by a free-look rig goes with its whole rig.
  if (rt::Camera* cutScene = record.CutSceneCam.Get()) {
    rt::FreeLookRig* rig = cutScene->gameObject().GetComponentInParent<rt::FreeLookRig>();
    (rig ? rig->gameObject() : cutScene->gameObject()).SetActive(false);
  }
  SetActiveIfPresent(QuadBikeControlsPanel, false);
  SetActiveIfPresent(PlayerControlsPanel, true);
  ResetControls();
  record.MiniMapPlayer = record.LevelPlayer;
  for (rt::MiniMap* map : rt::Engine::Current().FindObjectsOfType<rt::MiniMap>()) map->ResetPlayer();
}

void GameManager::FleetoTargetEnabled() {
  const auto& enemies = Level().Enemies;
  // The record's second enemy is the noise's source; without one there is nothing to post from.
  if (enemies.size() < 2 || !enemies[1]) {
    rt::LogWarning("GameManager: level " + std::to_string(CurrentLevel + 1) +
                   " has no second entry in Enemies to make the animals flee from");
    return;
  }
  PostEvent(enemies[1].Get());
}

void GameManager::DoProceed() {
  if (CurrentLevel == 0 || CurrentLevel == 1) Proceed = true;
  if (CurrentLevel < 0 || CurrentLevel >= static_cast<int>(LevelObjects.size())) return;
  rt::GameObject* root = LevelObjects[static_cast<size_t>(CurrentLevel)].Get();
  if (!root) return;
  for (rt::Transform* child : root->transform().Children()) {
    if (child->gameObject().name != "TimeBombObject") continue;
    // The bomb set is reached by name: until its type is part of the build the press only
    // moves the cut-scene on.
    rt::Component* bombs = ComponentNamed(child->gameObject(), "TimeBombSettings");
    if (!bombs || !CallNamed(*bombs, "PlantTimeBomb")) {
      rt::LogWarning("GameManager: " + child->gameObject().Path() + " has no TimeBombSettings to plant");
    }
    return;
  }
}

void GameManager::TriggerBomb() {
  if (rt::Component* bomb = FirstActiveComponentNamed("TimeBomb"); !bomb || !SetBoolNamed(*bomb, "isTrigger", true)) {
    rt::LogWarning("GameManager: the bomb button found no active TimeBomb to start");
  }
  SetActiveIfPresent(BombDisposeButton, false);
}

}  // namespace game
