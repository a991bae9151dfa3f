#pragma once
// MainMenuManager: the controller of the "MainMenu" scene.
//
// Before the menu's first frame it stores the first-run defaults, collects the level buttons
// (every child of every page under Content, in order), sets the sound and music switches from
// the stored values and, when the player came back from a mission through "next", opens the
// level selection on the level after the one just played, on the page that holds it.
// Afterwards it only reacts to button bindings: selecting a level (name, description, lock
// marker, start button), the switches, the links, quitting, the message box, and the loading
// sequence that takes the game to "GamePlay" once the weapon shop has two guns chosen.
//
// Ownership: the scene owns the controller and every widget it refers to. The controller
// writes the run's LevelNumber (read by the mission controller when the gameplay
// scene is created) and clears GameManager::IsNext once it has acted on it; it is the only
// writer of "SoundsOn" and "MusicOn" and stores the "LevelsUnlocked" default. Every menu load
// makes a new controller, which replaces `instance` and builds LevelButtons afresh.
//
// "The pressed button" of an operation is the event system's selected object at the time of
// the call (a click selects its widget before the bindings run).
// Web addresses: the rating page is <app.rateUrl>/store/apps/details?id=<app identifier>;
// MoreGames and PrivacyPolicy start from the settings app.moreGamesUrl and app.privacyUrl
// when the controller is made, and a scene may set them per field.

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Sequence.h"
#include "platform/core/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/PagedScroller.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "session/Session.h"

#include <string>
#include <string_view>
#include <vector>

namespace game {

class MainMenuManager : public rt::Behaviour {
  RT_COMPONENT(MainMenuManager, rt::Behaviour)
 public:
  // Runs before the other menu behaviours, so that `instance` and the stored defaults exist
  // when they start (and a DeleteAllPP wipe cannot undo what they store).
  static constexpr int kExecutionOrder = -100;
  // Levels per page of the level selection; the return-to-menu page choice assumes it.
  static constexpr int kLevelsPerPage = 5;

  static constexpr std::string_view kRateUrlKey = "app.rateUrl";          // store's base address
  static constexpr std::string_view kMoreGamesUrlKey = "app.moreGamesUrl";
  static constexpr std::string_view kPrivacyUrlKey = "app.privacyUrl";
  static constexpr std::string_view kDefaultRateUrl = "https://store.wildrun.example";
  static constexpr std::string_view kDefaultMoreGamesUrl = "https://wildrun.example/more-games";
  static constexpr std::string_view kDefaultPrivacyUrl = "https://wildrun.example/privacy";
  // The game's page in the store, which both rating prompts open.
  static std::string StorePageAddress();
  static constexpr std::string_view kStorePagePath = "/store/apps/details?id=";
  // What WeaponStart says while the primary or the secondary slot holds the default gun.
  static constexpr std::string_view kChooseGunsMessage = "Please Select primary and secondary gun to proceed!";

  // The controller of the menu scene currently loaded; missing before its set-up and once
  // its scene is gone.
  static rt::Ref<MainMenuManager>& instance() { return Session::Current().mainMenuManager; }
  bool DeleteAllPP = false;  // development switch: wipe every stored preference at set-up
  // Selected level number, 1-based, kept in the run's session. It starts at 1, not 0, so that a
  // run that opens the gameplay scene directly (tests, `wildrun run GamePlay`) plays level 1.
  static int& LevelNumber() { return Session::Current().LevelNumber; }
  std::vector<std::string> LevelDetails;  // description of each level, by level number - 1
  rt::Ref<rt::Text> LevelNameText;        // "Level 07"
  rt::Ref<rt::Text> LevelDetailsText;     // carries a Typewriter on its object
  rt::Ref<rt::Transform> Content;         // pages of level buttons
  std::vector<rt::Ref<rt::Transform>> LevelButtons;  // run time: every level button, page order
  rt::Ref<rt::Button> LevelStartButton;
  rt::Asset<rt::Sprite> LockSelector;    // marker of a locked level
  rt::Asset<rt::Sprite> UnlockSelector;  // marker of an open level
  rt::Ref<rt::Image> loadingBar;
  rt::Ref<rt::Image> LoadingCicle;
  rt::Ref<rt::Text> LoadingText;
  rt::Asset<rt::Sprite> SoundOn;
  rt::Asset<rt::Sprite> SoundOff;
  rt::Asset<rt::Sprite> MusicOn;
  rt::Asset<rt::Sprite> MusicOff;
  rt::Ref<rt::Image> SoundsImage;  // the sound switch
  rt::Ref<rt::Image> MusicImage;   // the music switch
  rt::Ref<rt::AudioSource> BgMusic;
  std::string MoreGames;      // web address of the more-games page
  std::string PrivacyPolicy;  // web address of the privacy page
  rt::Ref<rt::GameObject> MessagePanel;
  rt::Ref<rt::Text> MessageText;
  rt::Ref<rt::GameObject> MainPanel;
  rt::Ref<rt::GameObject> LevelSelectionPanel;
  rt::Ref<rt::PagedScroller> ScrollSnap;
  int PageNo = 0;   // run time: page chosen by the last return-to-menu preselection
  int LevelNo = 0;  // run time: 0-based index of the preselected level (nothing reads it)

  MainMenuManager();

  void Start() override;
  void OnDestroy() override;

  // Selects the level of 0-based index `LevelToSelect`: number, name, description, start
  // button and lock marker.
  void SelectLevelOnStart(int LevelToSelect);
  // Handler of every level button: runs its ButtonScript, reads the level number from the
  // button's name (its digits) and selects that level. A name without digits selects nothing.
  void LevelButtonClickFunc();
  // Shows the selection marker on the pressed level button only.
  void LevelDetailsClicked();
  // Opens the message box with `Message` (the weapon shop calls it through `instance`).
  void ShowMessage(const std::string& Message);
  // The weapon shop's start: with either slot still holding the default gun it shows
  // kChooseGunsMessage; otherwise it runs the pressed button's ButtonScript and starts the
  // loading sequence.
  void WeaponStart();
  // Starts the loading sequence without any check.
  void LoadingScreen();
  // Runs the ButtonScript click of the pressed button.
  void ButtonClickFunc();
  // The switches: a stored 1 becomes 0, anything else becomes 1.
  void SoundFunc();
  void MusicFunc();
  void RateUsFunc();
  void MoreGamesFunc();
  void PrivacyPolicyFunc();
  void QuitApp();

  // Shows load progress `p` (0..1) on the loading screen: bar and circle filled to p and
  // "<p x 100, rounded> %", or full bars and "100 %" once p is above 0.89.
  void ShowLoadingProgress(float p);
  // The loading sequence: 2 s of game time, then "GamePlay" loads in the background while
  // the loading screen follows its progress every frame.
  rt::Sequence LoadYourAsyncScene();

 private:
  void CollectLevelButtons();
  void ShowSwitches();
  void PreselectAfterNext();
  // Shows the "Selector" child of exactly the level button `selected` (null: of none).
  void ShowSelectorOn(const rt::Transform* selected);
};

}  // namespace game
