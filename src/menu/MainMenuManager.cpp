#include "menu/MainMenuManager.h"

#include "menu/LoadingProgress.h"

#include "menu/ButtonScript.h"
#include "menu/StoredKeys.h"
#include "menu/WeaponHandler.h"
#include "session/LevelNames.h"
#include "platform/app/Application.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Typewriter.h"

#include <cmath>
#include <cstdio>

namespace game {

using rt::PlayerPrefs;


RT_REGISTER(MainMenuManager) {
  t.Order(MainMenuManager::kExecutionOrder);
  RT_FIELD(DeleteAllPP);
  RT_FIELD(LevelDetails);
  RT_FIELD(LevelNameText);
  RT_FIELD(LevelDetailsText);
  RT_FIELD(Content);
  RT_FIELD(LevelButtons);
  RT_FIELD(LevelStartButton);
  RT_FIELD(LockSelector);
  RT_FIELD(UnlockSelector);
  RT_FIELD(loadingBar);
  RT_FIELD(LoadingCicle);
  RT_FIELD(LoadingText);
  RT_FIELD(SoundOn);
  RT_FIELD(SoundOff);
  RT_FIELD(MusicOn);
  RT_FIELD(MusicOff);
  RT_FIELD(SoundsImage);
  RT_FIELD(MusicImage);
  RT_FIELD(BgMusic);
  RT_FIELD(MoreGames);
  RT_FIELD(PrivacyPolicy);
  RT_FIELD(MessagePanel);
  RT_FIELD(MessageText);
  RT_FIELD(MainPanel);
  RT_FIELD(LevelSelectionPanel);
  RT_FIELD(ScrollSnap);
  RT_FIELD(PageNo);
  RT_FIELD(LevelNo);

  RT_OP(SelectLevelOnStart);
  RT_OP(LevelButtonClickFunc);
  RT_OP(LevelDetailsClicked);
  RT_OP(ShowMessage);
  RT_OP(WeaponStart);
  RT_OP(LoadingScreen);
  RT_OP(ButtonClickFunc);
  RT_OP(SoundFunc);
  RT_OP(MusicFunc);
  RT_OP(RateUsFunc);
  RT_OP(MoreGamesFunc);
  RT_OP(PrivacyPolicyFunc);
  RT_OP(QuitApp);
}

namespace {
constexpr const char* kSelectorName = "Selector";  // the marker child of every level button

rt::GameObject* PressedButton() { return rt::EventSystem::Current().SelectedObject(); }

void RunButtonScriptOf(rt::GameObject* button) {
  if (!button) return;
  if (ButtonScript* script = button->GetComponent<ButtonScript>()) script->ButtonClickFuc();
}

rt::GameObject* SelectorOf(const rt::Transform& button) {
  rt::Transform* selector = button.Find(kSelectorName);
  return selector ? &selector->gameObject() : nullptr;
}

void SetObjectActive(const rt::Ref<rt::GameObject>& object, bool active) {
  if (rt::GameObject* o = object.Get()) o->SetActive(active);
}
}  // namespace

MainMenuManager::MainMenuManager() {
  // Scene files may still set the two addresses; the settings give what a scene leaves out.
  if (rt::Engine::TryCurrent()) {
    const rt::Settings& settings = rt::Application::CurrentSettings();
    MoreGames = settings.GetString(kMoreGamesUrlKey, kDefaultMoreGamesUrl);
    PrivacyPolicy = settings.GetString(kPrivacyUrlKey, kDefaultPrivacyUrl);
  } else {
    MoreGames = kDefaultMoreGamesUrl;
    PrivacyPolicy = kDefaultPrivacyUrl;
  }
}

void MainMenuManager::Start() {
  instance() = this;
  rt::Time::SetTimeScale(1);
  if (DeleteAllPP) PlayerPrefs::DeleteAll();
  // The gameplay scene may have locked the cursor; the menu is used with a visible pointer.
  if (rt::Input::CursorLocked()) {
    rt::Input::SetCursorLocked(false);
    rt::Input::SetCursorVisible(true);
  }
  if (!PlayerPrefs::HasKey(keys::kLevelsUnlocked)) PlayerPrefs::SetInt(keys::kLevelsUnlocked, 1);
  if (!PlayerPrefs::HasKey(keys::kSoundsOn)) PlayerPrefs::SetInt(keys::kSoundsOn, 1);
  if (!PlayerPrefs::HasKey(keys::kMusicOn)) PlayerPrefs::SetInt(keys::kMusicOn, 1);
  CollectLevelButtons();
  // The gameplay scene pauses global audio when the sound switch is off; the menu never does.
  rt::AudioListener::SetPause(false);
  ShowSwitches();
  PreselectAfterNext();
}

void MainMenuManager::OnDestroy() {
  if (instance().Get() == this) instance().Reset();
}

void MainMenuManager::CollectLevelButtons() {
  rt::Transform* content = Content.Get();
  if (!content) return;
  for (rt::Transform* page : content->Children()) {
    for (rt::Transform* button : page->Children()) LevelButtons.emplace_back(button);
  }
}

void MainMenuManager::ShowSwitches() {
  if (rt::Image* image = SoundsImage.Get()) {
    image->sprite = PlayerPrefs::GetInt(keys::kSoundsOn) == 1 ? SoundOn : SoundOff;
  }
  bool musicOn = PlayerPrefs::GetInt(keys::kMusicOn) == 1;
  if (rt::Image* image = MusicImage.Get()) image->sprite = musicOn ? MusicOn : MusicOff;
  if (rt::AudioSource* music = BgMusic.Get()) music->mute = !musicOn;
}

// Back from a mission through "next": straight to the level selection, on the page of the
// level after the one just played. The scroller is inside the (inactive) selection panel, so
// it starts only after this and opens on the page set here.
void MainMenuManager::PreselectAfterNext() {
  // Both values are written by the mission controller's Next.
  Session& session = Session::Current();
  if (!session.IsNext) return;
  int played = session.LevelNumberToActivate;
  SetObjectActive(MainPanel, false);
  SetObjectActive(LevelSelectionPanel, true);
  SelectLevelOnStart(played + 1);
  int k = played + 1;
  LevelNo = k;
  // Four pages of five levels; past them the page stays where it was.
  if (k >= 0 && k < 4 * kLevelsPerPage) PageNo = k / kLevelsPerPage;
  if (rt::PagedScroller* scroller = ScrollSnap.Get()) scroller->currentPage = PageNo;
  session.IsNext = false;
}

void MainMenuManager::SelectLevelOnStart(int LevelToSelect) {
  LevelNumber() = LevelToSelect + 1;
  rt::Log(std::to_string(LevelToSelect));
  char name[32];
  std::snprintf(name, sizeof name, "Level %02d", LevelNumber());
  if (rt::Text* label = LevelNameText.Get()) label->text = name;

  const size_t index = static_cast<size_t>(LevelNumber() - 1);
  if (LevelToSelect < 0 || index >= LevelDetails.size()) {
    rt::LogError("MainMenuManager: level " + std::to_string(LevelNumber()) + " has no entry in LevelDetails (" +
                 std::to_string(LevelDetails.size()) + " entries); give every level button a description");
  } else if (rt::Text* label = LevelDetailsText.Get()) {
    label->text = LevelDetails[index];
    // Restarted from an empty label, the new description types itself out from the start.
    if (auto* effect = label->GetComponent<rt::Typewriter>()) {
      effect->Stop();
      effect->Restart();
    }
  }

  const bool open = LevelNumber() <= PlayerPrefs::GetInt(keys::kLevelsUnlocked);
  if (rt::Button* start = LevelStartButton.Get()) start->interactable = open;

  rt::Transform* selected = LevelToSelect >= 0 && index < LevelButtons.size() ? LevelButtons[index].Get() : nullptr;
  if (selected) {
    rt::GameObject* marker = SelectorOf(*selected);
    if (rt::Image* image = marker ? marker->GetComponent<rt::Image>() : nullptr) {
      image->sprite = open ? UnlockSelector : LockSelector;
    }
  } else {
    rt::LogError("MainMenuManager: level " + std::to_string(LevelNumber()) + " has no level button (" +
                 std::to_string(LevelButtons.size()) + " buttons under Content)");
  }
  // The lock marker is only ever visible on the selected button.
  ShowSelectorOn(selected);
}

void MainMenuManager::ShowSelectorOn(const rt::Transform* selected) {
  for (auto& ref : LevelButtons) {
    rt::Transform* button = ref.Get();
    if (!button) continue;
    if (rt::GameObject* marker = SelectorOf(*button)) marker->SetActive(button == selected);
  }
}

void MainMenuManager::LevelButtonClickFunc() {
  rt::GameObject* pressed = PressedButton();
  RunButtonScriptOf(pressed);
  // The button's name carries its level number; a name without one selects nothing.
  std::optional<int> number = pressed ? LevelNumberFromName(pressed->name) : std::nullopt;
  if (!number) return;
  LevelNumber() = *number;
  LevelDetailsClicked();
  SelectLevelOnStart(LevelNumber() - 1);
}

void MainMenuManager::LevelDetailsClicked() {
  rt::GameObject* pressed = PressedButton();
  ShowSelectorOn(pressed ? &pressed->transform() : nullptr);
}

void MainMenuManager::ShowMessage(const std::string& Message) {
  SetObjectActive(MessagePanel, true);
  if (rt::Text* label = MessageText.Get()) label->text = Message;
}

void MainMenuManager::WeaponStart() {
  // Both slots start on the default gun, so this asks for a primary and a secondary choice.
  const int defaultGun = WeaponHandler::DefaultGun();
  if (defaultGun == WeaponHandler::PrimaryGun() || defaultGun == WeaponHandler::SecondaryGun()) {
    ShowMessage(std::string(kChooseGunsMessage));
    return;
  }
  RunButtonScriptOf(PressedButton());
  LoadingScreen();
}

void MainMenuManager::LoadingScreen() { StartSequence("LoadYourAsyncScene", LoadYourAsyncScene()); }

void MainMenuManager::ButtonClickFunc() { RunButtonScriptOf(PressedButton()); }

void MainMenuManager::SoundFunc() {
  // Only the stored value changes here; the gameplay scene applies it to global audio.
  bool on = PlayerPrefs::GetInt(keys::kSoundsOn) == 1;
  PlayerPrefs::SetInt(keys::kSoundsOn, on ? 0 : 1);
  if (rt::Image* image = SoundsImage.Get()) image->sprite = on ? SoundOff : SoundOn;
}

void MainMenuManager::MusicFunc() {
  bool on = PlayerPrefs::GetInt(keys::kMusicOn) == 1;
  PlayerPrefs::SetInt(keys::kMusicOn, on ? 0 : 1);
  if (rt::Image* image = MusicImage.Get()) image->sprite = on ? MusicOff : MusicOn;
  if (rt::AudioSource* music = BgMusic.Get()) music->mute = on;
}

std::string MainMenuManager::StorePageAddress() {
  std::string store = rt::Application::CurrentSettings().GetString(kRateUrlKey, kDefaultRateUrl);
  return store + std::string(kStorePagePath) + rt::Application::Identifier();
}

void MainMenuManager::RateUsFunc() { rt::Application::OpenUrl(StorePageAddress()); }

void MainMenuManager::MoreGamesFunc() { rt::Application::OpenUrl(MoreGames); }

void MainMenuManager::PrivacyPolicyFunc() { rt::Application::OpenUrl(PrivacyPolicy); }

void MainMenuManager::QuitApp() { rt::Application::Quit(); }

void MainMenuManager::ShowLoadingProgress(float p) {
  ShowLoadProgress(p, LoadingText.Get(), loadingBar.Get(), LoadingCicle.Get());
}

rt::Sequence MainMenuManager::LoadYourAsyncScene() {
  co_await rt::WaitSeconds(2);
  // Once the load is done the gameplay scene replaces the menu, and this sequence ends with it.
  auto load = rt::SceneManager::Current().LoadSceneAsync("GamePlay");
  while (!load->IsDone()) {
    ShowLoadingProgress(load->Progress());
    co_await rt::NextFrame();
  }
}

}  // namespace game
