// The bundled main menu, loaded through the scene manager: first-run defaults, level
// selection with its lock markers and start button, the level buttons' names, the return
// through "next", the switches, the links and the loading screen, and the whole loop from
// the menu into a mission and back.

#include "menu/ButtonScript.h"
#include "menu/MainMenuManager.h"
#include "menu/MenuRun.h"
#include "menu/WeaponHandler.h"
#include "missions/GameManager.h"
#include "platform/app/Application.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/scene/SceneManager.h"
#include "platform/setup/StandardSystems.h"
#include "platform/shooter/WeaponInventory.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Typewriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

using game::GameManager;
using game::MainMenuManager;
using rt::PlayerPrefs;

using namespace menutest;

// Three independent runs cover an empty store, a store with earlier values and a forced wipe. The
// first and third call Load() instead of Open(), because Load() stops before the first frame and
// leaves a gap in which the test can change state that the menu's start must then deal with.
TEST(MainMenuTest, SetUpStoresTheFirstRunDefaultsAndPutsTheRuntimeBackToNormal) {
  {
    MenuRun run;
    run.Load();
    // Time scale, audio pause and cursor are all put into the wrong state after loading but before
    // the first frame. The checks below can therefore pass only if the menu's own start resets
    // them; with the runtime's normal values they would prove nothing.
    run.engine.SetTimeScale(0.5f);
    rt::AudioListener::SetPause(true);
    rt::Input::SetCursorLocked(true);
    rt::Input::SetCursorVisible(false);
    run.engine.Frame(kDt);
    EXPECT_EQ(run.store->KeyCount(), 3u) << "a fresh installation holds exactly the three defaults";
    EXPECT_EQ(PlayerPrefs::GetInt("LevelsUnlocked"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("SoundsOn"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("MusicOn"), 1);
    EXPECT_EQ(MainMenuManager::instance().Get(), &run.Menu());
    EXPECT_FLOAT_EQ(run.engine.TimeScale(), 1.0f);
    EXPECT_FALSE(rt::AudioListener::IsPaused()) << "the menu always unpauses global audio";
    EXPECT_FALSE(rt::Input::CursorLocked());
    EXPECT_TRUE(rt::Input::CursorVisible());
    EXPECT_EQ(run.Menu().LevelButtons.size(), 20u);
    // The list is 0-based and the paths are 1-based, so entry 7 is level 8, the third button on
    // the second page of five.
    EXPECT_EQ(run.Menu().LevelButtons[7].Get(), &run.At(LevelPath(8))->transform()) << "buttons in page order";
    EXPECT_TRUE(run.Active("MenuRoot/MainPanel"));
    EXPECT_FALSE(run.Active(kSelection)) << "without a return through next the menu opens on its main screen";
  }
  {
    MenuRun run;
    PlayerPrefs::SetInt("LevelsUnlocked", 3);
    PlayerPrefs::SetInt("SoundsOn", 0);
    // 5 is neither of the two values a switch writes, so it shows that an existing key is left as
    // it is, not normalised to 0 or 1.
    PlayerPrefs::SetInt("MusicOn", 5);
    run.Open();
    EXPECT_EQ(PlayerPrefs::GetInt("LevelsUnlocked"), 3) << "stored values are kept";
    EXPECT_EQ(PlayerPrefs::GetInt("SoundsOn"), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("MusicOn"), 5);
  }
  {
    MenuRun run;
    PlayerPrefs::SetInt("LevelsUnlocked", 7);
    // This key is not one of the defaults, so the count below exposes a missing wipe: the two keys
    // stored here plus the two absent defaults would give 4 instead of 3.
    PlayerPrefs::SetFloat("GunDamage4", 0.67f);
    run.Load();
    // The flag is a field of the scene's component, so it can be set only once the scene is
    // loaded, and it has to be set before the first frame, when the menu's start reads it.
    run.Menu().DeleteAllPP = true;
    run.engine.Frame(kDt);
    EXPECT_EQ(run.store->KeyCount(), 3u) << "the development switch wipes the store before the defaults";
    EXPECT_EQ(PlayerPrefs::GetInt("LevelsUnlocked"), 1);
  }
}

TEST(MainMenuTest, PlayOpensTheLevelSelectionOnLevelOneWithNumberedButtons) {
  MenuRun run;
  run.Open();
  run.Click("MenuRoot/MainPanel/Play");
  EXPECT_FALSE(run.Active("MenuRoot/MainPanel"));
  EXPECT_TRUE(run.Active(kSelection));
  EXPECT_EQ(MainMenuManager::LevelNumber(), 1);
  EXPECT_EQ(run.TextAt(std::string(kSelection) + "/LevelName"), "Level 01");
  EXPECT_TRUE(run.StartOpen());
  EXPECT_EQ(run.LevelsWithMarker(), std::vector<int>{1});
  EXPECT_EQ(run.MarkerSprite(1), "LevelOpen");
  EXPECT_EQ(run.TextAt(LevelPath(1) + "/Text"), "LEVEL 1");
  EXPECT_EQ(run.TextAt(LevelPath(17) + "/Text"), "LEVEL 17");
  EXPECT_EQ(run.TextAt(std::string(kSelection) + "/Start/Text"), "START") << "other buttons show their name";
  // The season label is checked only after another frame has run with the selection open. The
  // later page change through NextSeason shows in the label straight after the click, without a
  // frame.
  run.engine.Frame(kDt);
  EXPECT_EQ(run.TextAt(std::string(kSelection) + "/SeasonLabel"), "SEASON 1") << "the scroller opens on page 0";
  run.Click(std::string(kSelection) + "/NextSeason");
  EXPECT_EQ(run.TextAt(std::string(kSelection) + "/SeasonLabel"), "SEASON 2");
  // Both buttons sit on the third page while the scroller shows the second. The lookup goes by
  // path, so the visible page does not matter.
  EXPECT_TRUE(run.Get<rt::Button>(LevelPath(12)).interactable) << "the gameplay scene has levels 1 to 12";
  EXPECT_FALSE(run.Get<rt::Button>(LevelPath(13)).interactable) << "levels the gameplay scene lacks are shut";
}

// Locked levels stay selectable: clicking one moves the marker and the level number, and only the
// start button refuses. With LevelsUnlocked at 3, level 3 is the last open one and level 4 the
// first locked one.
TEST(MainMenuTest, OnlyOpenLevelsEnableTheStartButtonAndTheMarkerShowsWhich) {
  MenuRun run;
  PlayerPrefs::SetInt("LevelsUnlocked", 3);
  run.Open();
  run.Click("MenuRoot/MainPanel/Play");
  struct Case {
    int level;
    bool open;
    const char* marker;
  };
  // The order matters. Play has already selected level 1 with start enabled, so level 4 must
  // switch it off and level 3 must switch it on again. Starting with an open level would not show
  // that the button ever changes.
  for (const Case& c : {Case{4, false, "LevelLocked"}, Case{3, true, "LevelOpen"}, Case{1, true, "LevelOpen"}}) {
    run.Click(LevelPath(c.level));
    EXPECT_EQ(MainMenuManager::LevelNumber(), c.level);
    EXPECT_EQ(run.StartOpen(), c.open) << "level " << c.level << " with three levels open";
    EXPECT_EQ(run.MarkerSprite(c.level), c.marker) << "level " << c.level;
    EXPECT_EQ(run.LevelsWithMarker(), std::vector<int>{c.level}) << "the marker shows on the selected button only";
  }
}

TEST(MainMenuTest, TheNameLabelHasTwoDigitsAndTheDescriptionTypesItselfOut) {
  MenuRun run;
  run.Open();
  run.Click("MenuRoot/MainPanel/Play");
  MainMenuManager& menu = run.Menu();
  const std::string details = std::string(kSelection) + "/LevelDetails";
  struct Case {
    int index;
    const char* label;
  };
  // SelectLevelOnStart takes a 0-based index while the label shows the 1-based number padded to
  // two digits: index 6 gives "Level 07", index 11 gives "Level 12".
  for (const Case& c : {Case{0, "Level 01"}, Case{6, "Level 07"}, Case{11, "Level 12"}, Case{19, "Level 20"}}) {
    // The check below compares the complete list of log lines, so those of the previous selection
    // have to go first.
    run.log.Clear();
    // Called directly instead of through a click, because a button such as that of level 20 is
    // shut and would not take one.
    menu.SelectLevelOnStart(c.index);
    EXPECT_EQ(run.TextAt(std::string(kSelection) + "/LevelName"), c.label);
    EXPECT_EQ(run.log.Lines("log"), std::vector<std::string>{std::to_string(c.index)}) << "the index is logged";
    EXPECT_EQ(run.TextAt(details), "") << "the new description starts from an empty label";
    EXPECT_EQ(run.Get<rt::Typewriter>(details).FullText(), menu.LevelDetails[c.index]);
  }
  // Two frames of 0.02 s make the 0.04 s. The typing belongs to the last case of the loop, index
  // 19, whose selection replaced the earlier descriptions.
  run.engine.RunFrames(2, kDt);
  EXPECT_FALSE(run.TextAt(details).empty());
  EXPECT_LT(run.TextAt(details).size(), menu.LevelDetails[19].size()) << "after 0.04 s only its first letters show";
  // 250 more frames are 5 s, enough for the whole description to appear.
  run.engine.RunFrames(250, kDt);
  EXPECT_EQ(run.TextAt(details), menu.LevelDetails[19]);

  run.log.Clear();
  // An index past the 20 levels still writes its label, and since 100 needs three digits, two is
  // only the minimum width. The failure shows in the error log and in the marker, which no level
  // button keeps.
  menu.SelectLevelOnStart(99);
  EXPECT_EQ(run.TextAt(std::string(kSelection) + "/LevelName"), "Level 100");
  EXPECT_EQ(run.log.Lines("error").size(), 2u) << "a level the scene does not have is a configuration error";
  EXPECT_TRUE(run.LevelsWithMarker().empty());
}

// After the renaming, LevelPath(12) and LevelPath(5) no longer find anything, so the test spells
// out the new paths. LevelsWithMarker() is no use here either: it stops at the first missing level
// and would look no further than level 4. The Selector objects are therefore checked one by one.
TEST(MainMenuTest, ALevelButtonSelectsTheLevelItsNameCarries) {
  MenuRun run;
  run.Open();
  // Renamed before the selection opens, so the buttons label themselves from the new names.
  rt::GameObject* twelve = run.At(LevelPath(12));
  twelve->name = "level 12 button";
  twelve->GetComponent<rt::Button>()->interactable = true;
  rt::GameObject* bonus = run.At(LevelPath(5));
  bonus->name = "Bonus";
  bonus->GetComponent<rt::Button>()->interactable = true;
  // Opening the message panel gives the nameless-level button a visible effect, so the test can
  // tell a click that ran the script but selected nothing from a click that did nothing.
  bonus->GetComponent<game::ButtonScript>()->ObjectsToEnable = {run.At("MenuRoot/MessagePanel")};
  run.Click("MenuRoot/MainPanel/Play");
  const std::string twelvePath = std::string(kLevels) + "/Season3/level 12 button";
  const std::string bonusPath = std::string(kLevels) + "/Season1/Bonus";
  EXPECT_EQ(run.TextAt(twelvePath + "/Text"), "LEVEL 12");

  run.Click(twelvePath);
  EXPECT_EQ(MainMenuManager::LevelNumber(), 12);
  EXPECT_EQ(run.TextAt(std::string(kSelection) + "/LevelName"), "Level 12");
  EXPECT_TRUE(run.Active(twelvePath + "/Selector"));
  // Only level 1 is unlocked in a fresh store, so selecting level 12 shuts start even though its
  // button was made interactable by hand.
  EXPECT_FALSE(run.StartOpen());

  run.Click(bonusPath);
  EXPECT_TRUE(run.Active("MenuRoot/MessagePanel")) << "the button script still runs";
  EXPECT_EQ(MainMenuManager::LevelNumber(), 12) << "a name without digits selects nothing";
  EXPECT_EQ(run.TextAt(std::string(kSelection) + "/LevelName"), "Level 12");
  EXPECT_TRUE(run.Active(twelvePath + "/Selector"));
  EXPECT_FALSE(run.Active(bonusPath + "/Selector"));
}

// With p as the 0-based level just played, the menu selects index p + 1, which is level number p +
// 2 on page (p + 1) / 5. For p = 4, level 5 was played, LevelNo becomes 5, the level number 6 and
// the page 1, labelled "SEASON 2". The case p = 2 stays on the first page.
TEST(MainMenuTest, ComingBackThroughNextOpensTheFollowingLevelOnItsPage) {
  struct Case {
    int played;  // LevelNumberToActivate: 0-based index of the level just played
    int selected;
    int page;
  };
  for (const Case& c : {Case{2, 4, 0}, Case{4, 6, 1}, Case{14, 16, 3}}) {
    MenuRun run;
    // Both calls return references to static values that outlive a scene, which is how a mission
    // passes its result to the menu. They must be set before Open(), since the menu acts on them
    // while it starts.
    GameManager::IsNext() = true;
    GameManager::LevelNumberToActivate() = c.played;
    run.Open();
    run.engine.Frame(kDt);
    const std::string when = "after level " + std::to_string(c.played + 1);
    MainMenuManager& menu = run.Menu();
    EXPECT_FALSE(run.Active("MenuRoot/MainPanel")) << when;
    EXPECT_TRUE(run.Active(kSelection)) << when;
    EXPECT_EQ(MainMenuManager::LevelNumber(), c.selected) << when;
    EXPECT_EQ(menu.LevelNo, c.played + 1) << when;
    EXPECT_EQ(menu.PageNo, c.page) << when;
    EXPECT_EQ(run.Get<rt::PagedScroller>(std::string(kSelection) + "/ScrollSnap").CurrentPage(), c.page) << when;
    EXPECT_EQ(run.TextAt(std::string(kSelection) + "/SeasonLabel"), "SEASON " + std::to_string(c.page + 1)) << when;
    EXPECT_EQ(run.LevelsWithMarker(), std::vector<int>{c.selected}) << when;
    EXPECT_FALSE(GameManager::IsNext()) << when << ": the return is used up";
  }
}

// Only a stored 1 counts as on, so 5 shows as off just like 0. A press turns 1 into 0 and anything
// else into 1, which brings an odd value back to a regular one.
TEST(MainMenuTest, SwitchesTurnOnAnythingButAStoredOne) {
  struct Case {
    int stored;  // -1: absent
    bool shownOn;
    int afterPress;
  };
  for (const Case& c : {Case{-1, true, 0}, Case{0, false, 1}, Case{5, false, 1}}) {
    MenuRun run;
    // The fresh case writes nothing, so the switches get the defaults of 1 that the menu stores as
    // it starts.
    if (c.stored >= 0) {
      PlayerPrefs::SetInt("SoundsOn", c.stored);
      PlayerPrefs::SetInt("MusicOn", c.stored);
    }
    run.Open();
    const std::string when = c.stored < 0 ? std::string("fresh") : "stored " + std::to_string(c.stored);
    // These references stay valid across the clicks because the scene is not reloaded, so the
    // checks after the presses read the same components again.
    auto& sound = run.Get<rt::Image>("MenuRoot/MainPanel/Sound");
    auto& music = run.Get<rt::Image>("MenuRoot/MainPanel/Music");
    auto& bgMusic = run.Get<rt::AudioSource>("BgMusic");
    EXPECT_EQ(sound.sprite.name, c.shownOn ? "SoundOn" : "SoundOff") << when;
    EXPECT_EQ(music.sprite.name, c.shownOn ? "MusicOn" : "MusicOff") << when;
    EXPECT_EQ(bgMusic.mute, !c.shownOn) << when;

    run.Click("MenuRoot/MainPanel/Sound");
    run.Click("MenuRoot/MainPanel/Music");
    bool on = c.afterPress == 1;
    EXPECT_EQ(PlayerPrefs::GetInt("SoundsOn"), c.afterPress) << when;
    EXPECT_EQ(PlayerPrefs::GetInt("MusicOn"), c.afterPress) << when;
    EXPECT_EQ(sound.sprite.name, on ? "SoundOn" : "SoundOff") << when;
    EXPECT_EQ(music.sprite.name, on ? "MusicOn" : "MusicOff") << when;
    EXPECT_EQ(bgMusic.mute, !on) << when;
    // Each state of a switch is a picture of its own, or the switch draws as a blank square.
    for (const rt::Image* image : {&sound, &music}) {
      // A fatal check, since the next line dereferences the sprite.
      ASSERT_NE(image->sprite.get(), nullptr) << when;
      EXPECT_NE(image->sprite->file, "") << when << ": sprite " << image->sprite.name << " has no picture file";
    }
    EXPECT_FALSE(rt::AudioListener::IsPaused()) << when << ": the sound switch leaves the menu's audio alone";
  }
}

TEST(MainMenuTest, LoadingScreenShowsRoundedPercentAndFillsUpPastEightyNine) {
  MenuRun run;
  run.Open();
  struct Case {
    float progress;
    const char* text;
    float fill;
  };
  // The text rounds to a whole percent while the bar and circle take the exact progress: 0.456
  // reads "46 %" but fills 0.456. 0.125 is exact in binary, so its 12.5 is a true tie and shows
  // that halves round up. From 0.89 to 0.9 the display jumps to full.
  for (const Case& c : {Case{0, "0 %", 0}, Case{0.456f, "46 %", 0.456f}, Case{0.125f, "13 %", 0.125f},
                        Case{0.89f, "89 %", 0.89f}, Case{0.9f, "100 %", 1}}) {
    // The loading panel is never opened here; the lookups find inactive objects too, so the values
    // can be read without a load.
    run.Menu().ShowLoadingProgress(c.progress);
    EXPECT_EQ(run.TextAt("MenuRoot/LoadingPanel/LoadingText"), c.text) << c.progress;
    EXPECT_FLOAT_EQ(run.Get<rt::Image>("MenuRoot/LoadingPanel/LoadingBar").fillAmount, c.fill) << c.progress;
    EXPECT_FLOAT_EQ(run.Get<rt::Image>("MenuRoot/LoadingPanel/LoadingCircle").fillAmount, c.fill) << c.progress;
  }
}

TEST(MainMenuTest, LinksOpenTheirPagesQuitAsksToQuitAndTheMessageBoxCloses) {
  MenuRun run;
  rt::Settings& settings = rt::Application::CurrentSettings();
  // The rating link is joined from the base address, a fixed store path and the identifier. The
  // privacy address is left unset, so the third link must fall back to the built-in default.
  settings.Set("app.rateUrl", "https://store.test");
  settings.Set("app.identifier", "com.test.hunt");
  settings.Set("app.moreGamesUrl", "https://games.test/all");
  run.Open();
  run.Click("MenuRoot/MainPanel/RateUs");
  run.Click("MenuRoot/MainPanel/MoreGames");
  run.Click("MenuRoot/MainPanel/PrivacyPolicy");
  EXPECT_EQ(rt::Application::OpenedUrls(),
            (std::vector<std::string>{"https://store.test/store/apps/details?id=com.test.hunt",
                                      "https://games.test/all", std::string(MainMenuManager::kDefaultPrivacyUrl)}));
  EXPECT_FALSE(rt::Application::QuitRequested());
  run.Click("MenuRoot/MainPanel/Quit");
  EXPECT_TRUE(rt::Application::QuitRequested());

  MainMenuManager::instance()->ShowMessage("Please Select primary and secondary gun to proceed!");
  EXPECT_TRUE(run.Active("MenuRoot/MessagePanel"));
  EXPECT_EQ(run.TextAt("MenuRoot/MessagePanel/MessageText"), "Please Select primary and secondary gun to proceed!");
  run.Click("MenuRoot/MessagePanel/Ok");
  EXPECT_FALSE(run.Active("MenuRoot/MessagePanel"));
}

// ButtonScript on its own: list order, and labels from the object's name.
TEST(MainMenuTest, ButtonScriptEnablesThenDisablesAndLabelsFromItsName) {
  rt::Engine engine;
  rt::GameObject* a = engine.CreateObject("A");
  rt::GameObject* b = engine.CreateObject("B");
  a->SetActive(false);
  rt::GameObject* gone = engine.CreateObject("Gone");
  rt::GameObject* button = engine.CreateObject("Switch");
  auto* script = button->AddComponent<game::ButtonScript>();
  // The destroyed object stands in the middle, so the script has to get past an entry that died
  // after the list was filled. Object b is in both lists and ends inactive only because disabling
  // runs after enabling.
  script->ObjectsToEnable = {a, gone, b};
  script->ObjectsToDisable = {b};
  engine.DestroyImmediate(gone);
  script->ButtonClickFuc();
  EXPECT_TRUE(a->ActiveSelf());
  EXPECT_FALSE(b->ActiveSelf()) << "an object in both lists ends inactive; a destroyed one is skipped";

  struct Case {
    const char* name;
    bool numbersOnly;
    bool hasLabel;
    const char* label;
  };
  // With ShowNumbersOnly, "level 12 button" becomes "LEVEL 12"; without it the whole name is put
  // in capitals. The last case has no child called "Text", so the script finds no label,
  // ButtonName stays null and the caption keeps its text.
  for (const Case& c : {Case{"Level7", true, true, "LEVEL 7"}, Case{"level 12 button", true, true, "LEVEL 12"},
                        Case{"level 12 button", false, true, "LEVEL 12 BUTTON"}, Case{"Back", false, false, "keep"}}) {
    rt::GameObject* o = engine.CreateObject(c.name);
    // The script labels the button when its object becomes active. Keeping the object inactive
    // until its child, text and ShowNumbersOnly are in place lets the activation below see the
    // final setup.
    o->SetActive(false);
    rt::GameObject* child = engine.CreateObject(c.hasLabel ? "Text" : "Caption", &o->transform());
    auto* label = child->AddComponent<rt::Text>();
    label->text = "keep";
    auto* s = o->AddComponent<game::ButtonScript>();
    s->ShowNumbersOnly = c.numbersOnly;
    o->SetActive(true);
    EXPECT_EQ(label->text, c.label) << c.name;
    EXPECT_EQ(s->ButtonName.Get(), c.hasLabel ? label : nullptr) << c.name;
  }
}

// Menu -> mission -> "next" -> menu, through the real asynchronous loads and pointer taps.
TEST(MainMenuTest, NextBringsTheMenuBackOnTheFollowingLevel) {
  MenuRun run;
  run.Open();
  run.Tap("MenuRoot/MainPanel/Play");
  run.engine.Frame(kDt);
  run.Tap(LevelPath(1));
  EXPECT_EQ(MainMenuManager::LevelNumber(), 1);
  run.Tap(std::string(kSelection) + "/Start");
  EXPECT_TRUE(run.Active("MenuRoot/WeaponShopPanel")) << "start leads to the weapon shop";
  const std::string shop = kShopSelection;
  run.Tap(shop + "/Start");
  EXPECT_TRUE(run.Active("MenuRoot/MessagePanel")) << "the shop does not start before two guns are chosen";
  EXPECT_FALSE(run.Active("MenuRoot/LoadingPanel"));
  run.Tap("MenuRoot/MessagePanel/Ok");
  run.engine.Frame(kDt);
  run.Tap(shop + "/Guns/Gun1");
  // Switching to the secondary slot between the two guns makes the second choice fill the other
  // slot; the shop wants both before it starts.
  run.Tap(shop + "/SecondarySlot");
  run.Tap(shop + "/Guns/Gun2");
  run.Tap(shop + "/Start");
  EXPECT_TRUE(run.Active("MenuRoot/LoadingPanel"));
  EXPECT_FALSE(run.Active("MenuRoot/WeaponShopPanel"));

  std::vector<std::string> shown;
  int frames = 0;
  // The limit is 10 s, about 500 frames, so a load that never finishes fails the scene check below
  // instead of hanging the test.
  while (run.engine.ActiveScene().name == "MainMenu" && frames < 10 / kDt) {
    run.engine.Frame(kDt);
    ++frames;
    // The scene may have changed during the frame just run. The loading label then no longer
    // exists in the active scene, and TextAt() would dereference a null component.
    if (run.engine.ActiveScene().name == "MainMenu") shown.push_back(run.TextAt("MenuRoot/LoadingPanel/LoadingText"));
  }
  ASSERT_EQ(run.engine.ActiveScene().name, "GamePlay");
  EXPECT_EQ(run.log.Lines("error"), std::vector<std::string>{});
  EXPECT_GT(frames, 100) << "after the 2 s wait";
  std::vector<int> percent;
  // stoi stops at the first character that is not a digit, so "46 %" yields 46. It throws on text
  // without a leading number, so the label must hold a percentage from the first frame on.
  for (const std::string& text : shown) percent.push_back(std::stoi(text));
  EXPECT_TRUE(std::is_sorted(percent.begin(), percent.end())) << "the loading text follows the load";
  // A text stuck at "0 %" would also count as sorted; this check rules that out.
  EXPECT_GT(percent.back(), 0);
  ASSERT_NE(GameManager::Instance(), nullptr);
  EXPECT_EQ(GameManager::Instance()->CurrentLevel, 0) << "the mission runs level 1";
  auto* inventory = run.engine.Find("Player")->GetComponent<rt::WeaponInventory>();
  ASSERT_NE(inventory, nullptr);
  std::vector<int> carried;
  for (int i = 0; i < inventory->Count(); ++i) carried.push_back(inventory->WeaponAt(i)->weaponNumber);
  EXPECT_EQ(carried, (std::vector<int>{0, 1, 2})) << "the player carries the default gun and the two chosen";

  // The mission gets one frame of its own before its end flag is set from outside.
  run.engine.Frame(kDt);
  GameManager::Instance()->GameCompleted = true;
  // 150 frames are 3 s, which leaves a margin over the 2 s delay of the end screen.
  run.engine.RunFrames(150, kDt);
  ASSERT_TRUE(run.Active("UI/CompletedPanel")) << "the training won (as its end flag wins it), the end screen shows 2 s later";
  EXPECT_EQ(PlayerPrefs::GetInt("LevelsUnlocked"), 2);
  run.Get<rt::Button>("UI/CompletedPanel/NextButton").Click();
  // This returns at the time limit as well as on success, so the scene has to be checked
  // afterwards.
  run.RunUntilScene("MainMenu", 10);
  ASSERT_EQ(run.engine.ActiveScene().name, "MainMenu");
  run.engine.RunFrames(2, kDt);

  EXPECT_TRUE(run.Active(kSelection)) << "back through next, the menu opens on the level selection";
  EXPECT_FALSE(run.Active("MenuRoot/MainPanel"));
  // The mission ran index 0, so the menu selects level 0 + 2 = 2 on page 0. Start is open because
  // winning raised LevelsUnlocked to 2.
  EXPECT_EQ(MainMenuManager::LevelNumber(), 2);
  EXPECT_EQ(run.TextAt(std::string(kSelection) + "/LevelName"), "Level 02");
  EXPECT_TRUE(run.StartOpen()) << "level 2 is open now";
  EXPECT_EQ(run.LevelsWithMarker(), std::vector<int>{2});
  EXPECT_EQ(run.MarkerSprite(2), "LevelOpen");
  EXPECT_EQ(run.TextAt(std::string(kSelection) + "/SeasonLabel"), "SEASON 1");
  EXPECT_FALSE(GameManager::IsNext());
  EXPECT_EQ(MainMenuManager::instance().Get(), &run.Menu()) << "the new menu's controller took over";
  // The log is not cleared in this test, so the empty list covers the whole round trip, both loads
  // included.
  EXPECT_EQ(run.log.Lines("error"), std::vector<std::string>{});
}

}  // namespace
