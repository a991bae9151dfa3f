// What the player sees around play: each level's sky and light, pause, the end screens with
// unlocking and the rate-us prompt, and the ways out of the gameplay scene through the loading
// screen.

#include "menu/AdsManager.h"
#include "missions/NextHideAfterLastLevel.h"
#include "platform/ads/AdNetworks.h"
#include "platform/ads/VideoAds.h"
#include "platform/app/Application.h"
#include "platform/camera/Camera.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/Physics.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneManager.h"
#include "platform/setup/StandardSystems.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "support/BundledGame.h"
#include "support/MissionScene.h"
#include "vehicle/VehicleInput.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using testsupport::MissionScene;

TEST(ScreensTest, PauseUsesATinyTimeScaleAndResumeRestoresIt) {
  MissionScene s;
  s.AddLevel();
  s.Build();
  s.manager->PauseGame();
  // The comparison allows a difference of only four units in the last place, so a time scale of
  // exactly 0 would fail here just as 1 would.
  EXPECT_FLOAT_EQ(s.engine.TimeScale(), 1e-15f);
  s.manager->ResumeGame();
  EXPECT_FLOAT_EQ(s.engine.TimeScale(), 1.0f);
}

TEST(ScreensTest, CompletingALevelUnlocksTheNextOnlyFromTheHighestOpenLevel) {
  struct Case {
    int level;     // 1-based level completed
    int unlocked;  // "LevelsUnlocked" before
    int after;
  };
  // Winning level 1 while it is the highest open one raises the count from 1 to 2; winning it
  // again with five open leaves 5, so a replay neither raises nor lowers the count. Winning level
  // 4 stores 5 although the scene has four levels, and with nothing stored a win on level 3 stores
  // 4.
  for (const Case& c : {Case{1, 1, 2}, Case{1, 5, 5}, Case{4, 4, 5}, Case{3, 0, 4}}) {
    MissionScene s;
    for (int i = 0; i < 4; ++i) s.AddLevel();
    // A case with 0 leaves the key unset, which tests a player who has no stored progress at all.
    if (c.unlocked) rt::PlayerPrefs::SetInt("LevelsUnlocked", c.unlocked);
    // LevelNumber() gives a reference to a process-wide value that counts from 1. It is set before
    // Build so that the controller starts on the level the case names.
    game::MainMenuManager::LevelNumber() = c.level;
    s.Build();
    // No frame runs between this call and the checks, so storing the count and opening the panel
    // both have to happen inside MissionCompleted itself, not in a later update.
    s.manager->MissionCompleted();
    EXPECT_EQ(rt::PlayerPrefs::GetInt("LevelsUnlocked"), c.after) << "level " << c.level << " with " << c.unlocked;
    EXPECT_TRUE(s.completedPanel->ActiveSelf());
  }
}

TEST(ScreensTest, RateUsPromptOpensOnLevelsSixAndElevenUntilRated) {
  struct Case {
    int level;
    bool ratedBefore;
    bool prompt;
  };
  // Levels 5 and 7 sit on either side of the prompting level 6, so a condition such as "from level
  // 6 on" would fail. The fourth case repeats level 6 with the rating already stored, and then the
  // prompt has to stay shut.
  for (const Case& c : {Case{6, false, true}, Case{11, false, true}, Case{7, false, false}, Case{6, true, false},
                        Case{5, false, false}}) {
    MissionScene s;
    // Eleven levels are needed for the case that completes level 11.
    for (int i = 0; i < 11; ++i) s.AddLevel();
    if (c.ratedBefore) rt::PlayerPrefs::SetInt("RateUs", 1);
    game::MainMenuManager::LevelNumber() = c.level;
    s.Build();
    s.manager->MissionCompleted();
    EXPECT_EQ(s.rateUsPanel->ActiveSelf(), c.prompt) << "level " << c.level << (c.ratedBefore ? " after rating" : "");
    if (c.prompt) {
      s.manager->RateUs();
      // This is the same key and value that the rated case starts from, so the two halves of the
      // test agree on what stops the prompt.
      EXPECT_EQ(rt::PlayerPrefs::GetInt("RateUs"), 1);
      // Two cases in this loop open the page and both expect a count of 1, so the list of opened
      // addresses has to start empty with each new scene.
      EXPECT_EQ(rt::Application::OpenedUrls().size(), 1u) << "the store page opens";
    }
  }
}

TEST(ScreensTest, LoadingScreenShowsProgressAndFillsUpPastNinetyPercent) {
  struct Case {
    float progress;
    const char* text;
    float fill;
  };
  MissionScene s;
  rt::GameObject* loading = s.Panel("Loading", false);
  auto* bar = s.engine.CreateObject("Bar", &loading->transform())->AddComponent<rt::Image>();
  auto* circle = s.engine.CreateObject("Circle", &loading->transform())->AddComponent<rt::Image>();
  auto* text = s.engine.CreateObject("Text", &loading->transform())->AddComponent<rt::Text>();
  s.AddLevel();
  // The callback gives the controller its three widgets while the scene is being built, before the
  // first progress value is shown.
  s.Build([&](game::GameManager& gm) {
    gm.loadingBar = bar;
    gm.LoadingCicle = circle;
    gm.LoadingText = text;
  });
  // Below 0.9 the fill is the progress itself, while the text is rounded to a whole percent: 0.456
  // fills 0.456 of the bar but reads 46 %. At 0.9 both jump to full, so 0.89 and 0.9 mark the two
  // sides of the step.
  for (const Case& c : {Case{0, "0 %", 0}, Case{0.45f, "45 %", 0.45f}, Case{0.456f, "46 %", 0.456f},
                        Case{0.89f, "89 %", 0.89f}, Case{0.9f, "100 %", 1}}) {
    s.manager->ShowLoadingProgress(c.progress);
    EXPECT_EQ(text->text, c.text) << c.progress;
    EXPECT_FLOAT_EQ(bar->fillAmount, c.fill) << c.progress;
    EXPECT_FLOAT_EQ(circle->fillAmount, c.fill) << c.progress;
  }
}

// The menu's and the mission's loading screens as they ship: every picture their images
// name is drawn, and the mission's covers the end screen it was opened from.
TEST(ScreensTest, TheBundledLoadingScreensHaveTheirPicturesAndCoverTheEndScreen) {
  for (const std::string scene : {"MainMenu", "GamePlay"}) {
    testsupport::BundledGame game;
    // The gameplay scene is opened through PlayLevel, so that a level is running in it; the menu
    // is loaded by name and needs no level.
    if (scene == "GamePlay") ASSERT_NE(game.PlayLevel(1), nullptr);
    else game.Load(scene);
    std::vector<std::string> missing;
    game.engine.ForEachObject(
        [&](rt::GameObject& o) {
          for (const rt::Image* image : o.GetComponents<rt::Image>()) {
            // An image without a sprite is accepted, since it names no picture. One whose sprite
            // has an empty file is listed with its object path and sprite name, so a failure
            // reports the whole list at once.
            if (image->sprite && image->sprite->file.empty()) missing.push_back(o.Path() + " shows " + image->sprite.name);
          }
          return true;
        },
        true);
    EXPECT_EQ(missing, std::vector<std::string>{}) << scene << ": images whose sprite has no picture file";
  }

  testsupport::BundledGame game;
  game::GameManager* manager = game.PlayLevel(1);
  ASSERT_NE(manager, nullptr);
  game.RunFor(1);
  manager->MissionCompleted();
  game.RunFor(1);
  rt::EventSystem& events = rt::EventSystem::Current();
  const rt::Vec2 centre{960, 540};
  ASSERT_NE(events.WidgetAt(centre), nullptr);
  // rfind with a start of 0 gives 0 only if the path begins with the given text. A child of the
  // panel therefore counts as well as the panel itself, which matters because the topmost widget
  // at the centre may be a label or a picture.
  EXPECT_EQ(events.WidgetAt(centre)->Path().rfind("UI/CompletedPanel", 0), 0u) << "the completed screen is up";
  manager->Next();
  // One frame is enough to draw the new order, and the loading screen is still up then because the
  // menu comes only after a wait.
  game.RunFor(game.frame);
  ASSERT_NE(events.WidgetAt(centre), nullptr);
  EXPECT_EQ(events.WidgetAt(centre)->Path().rfind("UI/LoadingPanel", 0), 0u)
      << "Next opens the loading screen over it, not under it: " << events.WidgetAt(centre)->Path();
}

// The riding levels' on-screen controls as they ship: every button shows its picture and its
// name, takes the pointer while nothing covers it, and lies under the mission's screens, which
// are drawn over it and take the pointer there.
TEST(ScreensTest, TheRidingButtonsShowTheirIconsAndLieUnderTheEndScreen) {
  for (const int levelNumber : {5, 9, 10}) {
    testsupport::BundledGame game;
    game::GameManager* manager = game.PlayLevel(levelNumber);
    ASSERT_NE(manager, nullptr);
    game.RunFor(3.5f);  // the opening fade has cleared
    manager->DisabelMessageBox();  // the opening message closed, as the player closes it
    const std::vector<game::VehicleInput*> buttons = game.engine.FindObjectsOfType<game::VehicleInput>();
    EXPECT_EQ(buttons.size(), 7u) << "level " << levelNumber << ": steering, throttles, brakes and boost";
    rt::EventSystem& events = rt::EventSystem::Current();
    for (const game::VehicleInput* button : buttons) {
      const rt::GameObject& o = button->gameObject();
      // Each step of the lookup is checked before the next one uses it, so a button without an
      // icon or a label fails the expectation with its path instead of ending the run on a null
      // pointer.
      const rt::Transform* icon = o.transform().Find("Icon");
      const rt::Image* picture = icon ? icon->gameObject().GetComponent<rt::Image>() : nullptr;
      EXPECT_TRUE(picture && picture->sprite && !picture->sprite->file.empty())
          << "level " << levelNumber << ": " << o.Path() << " shows no icon with a picture file";
      const rt::Transform* label = o.transform().Find("Label");
      const rt::Text* name = label ? label->gameObject().GetComponent<rt::Text>() : nullptr;
      EXPECT_TRUE(name && !name->text.empty()) << "level " << levelNumber << ": " << o.Path() << " has no name";
      // HandlerAt gives the object that would receive the press, not the topmost widget. The icon
      // and the label are children of the button, and the press has to arrive at the button itself
      // even where one of them lies at its centre.
      EXPECT_EQ(events.HandlerAt(o.GetComponent<rt::RectTransform>()->CanvasRect().Center()), &o)
          << "level " << levelNumber << ": " << o.Path() << " takes the pointer";
    }

    manager->MissionFailed();
    game.RunFor(game.frame);
    const rt::UiRect panel = game.engine.Find("UI/FailedPanel")->GetComponent<rt::RectTransform>()->CanvasRect();
    // Counts the buttons that were really compared. Without it the loop would pass without
    // checking anything if the panel and the buttons no longer overlapped.
    int covered = 0;
    for (const game::VehicleInput* button : buttons) {
      const rt::Vec2 centre = button->gameObject().GetComponent<rt::RectTransform>()->CanvasRect().Center();
      // A button whose centre lies outside the panel is skipped, because the panel cannot be the
      // topmost widget there.
      if (!panel.Contains(centre)) continue;
      ++covered;
      // WidgetAt is used here, unlike the handler check above, because the question is what is
      // drawn on top, whether or not it reacts to a press.
      const rt::GameObject* top = events.WidgetAt(centre);
      ASSERT_NE(top, nullptr);
      EXPECT_EQ(top->Path().rfind("UI/FailedPanel", 0), 0u)
          << "level " << levelNumber << ": the failed screen is drawn over " << button->gameObject().Path()
          << ", found " << top->Path() << " on top";
    }
    EXPECT_GT(covered, 0) << "level " << levelNumber << ": the failed screen overlaps a riding button";
  }
}

// The riding course played as its playtest plays it, the throttle held throughout: the bike
// passes under the finish banner and rides on, so that when the completed screen comes up and
// for seconds after, the bike is still on the red flats and the riding camera looks onto them.
TEST(ScreensTest, TheCourseGoesOnPastTheFinishSoTheCompletedScreenShowsTheGround) {
  testsupport::BundledGame game;
  game.frame = 1.0f / 60;
  ASSERT_NE(game.PlayLevel(10), nullptr);
  // The script is started after PlayLevel has brought the level up, so its times count from the
  // start of the ride and not from the loading.
  game.engine.Get<rt::InputSystem>().Play(
      rt::InputScript::Load(std::string(WR_ASSETS_DIR) + "/playtests/Level10-Ride.json"));
  game.RunFor(20);  // the finish at about 11 s, the completed screen 2 s later
  EXPECT_TRUE(game.log.Contains("completed level 10"));
  EXPECT_NE(game.engine.Find("UI/CompletedPanel"), nullptr) << "the completed screen is up";
  const rt::GameObject* bike = game.engine.Find("CourseBike");  // the bike rides as a root of its own
  ASSERT_NE(bike, nullptr);
  // The tolerance allows heights from -0.2 to 0.8, enough for bumps and suspension but not for a
  // bike that has run off the end of the ground and is falling.
  EXPECT_NEAR(bike->transform().Position().y, 0.3f, 0.5f) << "after 20 s the bike still rides on the ground";
  EXPECT_GT(bike->transform().Position().z, 200) << "well past the finish, 125 m down the course";
  const rt::Camera* camera = rt::Camera::Main();
  ASSERT_NE(camera, nullptr);
  rt::RaycastHit hit;
  // The ray starts in the middle of the picture's width, a twentieth of its height from the lower
  // edge, and reaches 200 units. If the ground ended under the camera's view, it would hit
  // nothing.
  ASSERT_TRUE(rt::Physics::Raycast(camera->ViewportPointToRay({0.5f, 0.05f}), hit, 200))
      << "the bottom of the picture shows ground, not sky";
  // The bike is a root of its own, so its path does not begin with "Level10/". The prefix makes
  // sure that the ray met something belonging to the level and not the bike in front of the
  // camera.
  EXPECT_EQ(hit.collider->gameObject().Path().rfind("Level10/", 0), 0u) << hit.collider->gameObject().Path();
}

// The dusk hunt has a dusk sky and a weaker, warmer sun; every other level keeps the scene's midday
// sky and sunlight, on foot, riding or at the training alike, although the dusk level's objects
// are loaded with theirs.
TEST(ScreensTest, EachLevelHasItsOwnSkyAndOnlyTheDuskHuntDiffers) {
  // One level of each kind stands for the rest: 1 is the training, 3 is played on foot, 10 is
  // ridden and 12 is the dusk hunt.
  for (const int levelNumber : {1, 3, 10, 12}) {
    testsupport::BundledGame game;
    ASSERT_NE(game.PlayLevel(levelNumber), nullptr);
    game.RunFor(0.1f);
    // A light created only now carries the component's default values, untouched by the level.
    // Comparing against it keeps the test free of copied colour numbers, so a change of the
    // defaults needs no change here.
    const rt::Light& midday = *game.engine.CreateObject("UntouchedSun")->AddComponent<rt::Light>();
    const bool dusk = levelNumber == 12;
    const rt::Camera* camera = rt::Camera::Main();
    ASSERT_NE(camera, nullptr);
    const rt::Light* sun = game.engine.Find("Sun")->GetComponent<rt::Light>();
    // The dusk level is checked by relations and not by exact colours, so its tint can be tuned
    // freely as long as it stays warmer and weaker than midday.
    if (dusk) {
      EXPECT_LT(camera->backgroundColor.b, camera->backgroundColor.r) << "a dusk sky is warm, not blue";
      EXPECT_LT(sun->intensity, midday.intensity) << "the dusk sun is weaker";
      EXPECT_LT(sun->color.b, midday.color.b) << "and warmer";
    } else {
      EXPECT_EQ(camera->backgroundColor, rt::Camera::kDefaultBackground) << "level " << levelNumber << " keeps the midday sky";
      EXPECT_EQ(sun->color, midday.color) << "level " << levelNumber << " keeps the midday sun";
      EXPECT_EQ(sun->intensity, midday.intensity);
      EXPECT_EQ(sun->ambient, midday.ambient);
    }
  }
}

// The game's ads controller, which in play comes from the menu and survives the load, here
// placed in the mission scene itself; the video network is used only with `videoGameId`. The
// identifiers are process-wide and put back afterwards.
struct AdsInMission {
  // Members are initialised before the constructor's body runs, so this copy holds the identifiers
  // as they were before videoGameId is overwritten.
  rt::AdIdentifiers saved = rt::AdIdentifiers::Current();
  game::AdsManager* ads = nullptr;
  // Create this before the scene is built. The id is written before the component is added, so the
  // controller already finds it when it starts. The scene's engine owns the controller, and the
  // pointer kept here must not be used after the scene is gone.
  AdsInMission(MissionScene& s, const std::string& videoGameId) {
    rt::AdIdentifiers::Current().videoGameId = videoGameId;
    ads = s.engine.CreateObject("AdsManager")->AddComponent<game::AdsManager>();
  }
  // Puts the whole set back, not just the one id. The tests declare this object after the scene,
  // so it is destroyed first and the identifiers are restored while the scene still exists.
  ~AdsInMission() { rt::AdIdentifiers::Current() = saved; }
  static const rt::AdRecord& Record() { return rt::AdNetworks::Current().Record(); }
};

TEST(ScreensTest, PauseShowsTheLoadedInterstitial) {
  MissionScene s;
  s.AddLevel();
  AdsInMission ads(s, "");
  s.Build();
  s.Frames(6);
  // The fill is asserted before pausing, so that a missing show further down can only mean that
  // the pause did not ask for it, not that there was nothing to show.
  ASSERT_EQ(ads.Record().interstitialFills, 1) << "the interstitial is loaded 1 s after the ads start";
  s.manager->PauseGame();
  EXPECT_EQ(ads.Record().interstitialShows, 1) << "pausing shows it";
  EXPECT_EQ(ads.Record().lastInterstitialUnit, ads.ads->AdmobInterstialID);
}

TEST(ScreensTest, EndScreensShowAVideoOrWithoutOneAnInterstitial) {
  struct Case {
    const char* what;
    bool completed;  // else failed
    bool videoNetwork;
    int videos, interstitials;
  };
  // The two endings are crossed with and without a video. Exactly one advertisement is expected in
  // each case: the video wins when it is ready, and the interstitial steps in otherwise.
  for (const Case& c : {Case{"completed, video ready", true, true, 1, 0}, Case{"completed, no video", true, false, 0, 1},
                        Case{"failed, video ready", false, true, 1, 0}, Case{"failed, no video", false, false, 0, 1}}) {
    MissionScene s;
    s.AddLevel();
    AdsInMission ads(s, c.videoNetwork ? "sample-game-1" : "");
    s.Build();
    s.Frames(15);
    ASSERT_EQ(rt::VideoAds::IsReady(), c.videoNetwork) << c.what << ": the default placement fills 2 s after the start";
    (c.completed ? s.manager->GameCompleted : s.manager->GameFailed) = true;
    // Ten frames must pass quietly and the eleventh must bring both the end screen and the
    // advertisement. This fixes that the two come together, and that the advertisement does not
    // run ahead during the delay.
    s.Frames(10);
    EXPECT_EQ(ads.Record().videoShows + ads.Record().interstitialShows, 0) << c.what << ": nothing before the end screen";
    s.Frames(1);
    EXPECT_TRUE((c.completed ? s.completedPanel : s.failedPanel)->ActiveSelf()) << c.what;
    EXPECT_EQ(ads.Record().videoShows, c.videos) << c.what;
    EXPECT_EQ(ads.Record().interstitialShows, c.interstitials) << c.what;
    if (c.videos) {
      EXPECT_TRUE(ads.Record().lastShowWasDefault) << c.what << ": a plain video of the default placement";
    }
  }
}

TEST(ScreensTest, NextButtonHidesItselfFromTheLastLevelOn) {
  struct Case {
    int level;  // 1-based level completed
    bool shown;
  };
  for (const Case& c : {Case{1, true}, Case{2, true}, Case{3, false}}) {
    MissionScene s;
    for (int i = 0; i < 3; ++i) s.AddLevel();
    rt::GameObject* next = s.engine.CreateObject("NextButton", &s.completedPanel->transform());
    rt::GameObject* home = s.engine.CreateObject("HomeButton", &s.completedPanel->transform());
    next->AddComponent<rt::RectTransform>()->anchoredPosition = {150, -200};
    home->AddComponent<rt::RectTransform>()->anchoredPosition = {-150, -200};
    auto* hide = next->AddComponent<game::NextHideAfterLastLevel>();
    // LastLevel counts from 0 while the cases count from 1, so 2 names the third level. The case
    // with level 2 guards this: a comparison with the 1-based number would hide the button one
    // level too early.
    hide->LastLevel = 2;  // level 3 is the last
    hide->Partner = home;
    game::MainMenuManager::LevelNumber() = c.level;
    s.Build();
    s.Frames(1);
    s.manager->MissionCompleted();
    // The component sits on the button inside the panel, so it gets one frame after the panel
    // opens to hide the button and move its partner.
    s.Frames(1);
    EXPECT_TRUE(s.completedPanel->ActiveSelf());
    EXPECT_EQ(next->ActiveSelf(), c.shown) << "level " << c.level;
    // Only the x of Home changes, from -150 to 0; the height of -200 stays as it was set.
    EXPECT_EQ(home->GetComponent<rt::RectTransform>()->anchoredPosition, rt::Vec2(c.shown ? -150 : 0, -200))
        << "level " << c.level << ": Home alone takes the middle";
  }
}

// The bundled gameplay scene, loaded for real through the scene manager.
struct BundledRun : testsupport::BundledGame {
  // An ASSERT macro returns from its function, which a constructor does not permit, so a failed
  // start is reported with EXPECT.
  explicit BundledRun(int levelNumber) { EXPECT_NE(PlayLevel(levelNumber), nullptr); }
  // Looks the controller up on every call, so after a restart it gives the new scene's controller
  // and not the one destroyed with the old scene.
  game::GameManager& Manager() { return *game::GameManager::Instance().Get(); }
  // Find passes over inactive objects, so clicking a hidden button fails the test. The click goes
  // straight to the component without the pointer, so it also works on a button that something
  // else covers; covering is tested through the event system instead.
  void Click(const std::string& path) {
    rt::GameObject* o = engine.Find(path);
    ASSERT_NE(o, nullptr) << path;
    o->GetComponent<rt::Button>()->Click();
  }
};

TEST(ScreensTest, HomeFromThePauseScreenReachesTheMenuThroughTheAsynchronousLoad) {
  BundledRun run(2);
  run.engine.RunFrames(5, 0.02f);
  run.Click("UI/PauseButton");
  EXPECT_FLOAT_EQ(run.engine.TimeScale(), 1e-15f);
  EXPECT_TRUE(run.engine.Find("UI/PausePanel") != nullptr) << "the pause button opens the pause screen";
  run.Click("UI/PausePanel/HomeButton");
  EXPECT_FLOAT_EQ(run.engine.TimeScale(), 1.0f) << "leaving sets the time scale back";
  EXPECT_NE(run.engine.Find("UI/LoadingPanel"), nullptr) << "the loading screen shows";
  // The text is destroyed with its scene while the loop below is still running. A Ref turns false
  // at that point, where a plain pointer would dangle, so lastShown keeps the final text that was
  // really on the screen.
  rt::Ref<rt::Text> loadingText = run.engine.Find("UI/LoadingPanel/LoadingText")->GetComponent<rt::Text>();
  std::string lastShown;
  int frames = run.RunUntilScene("MainMenu", 10, [&] {
    if (loadingText) lastShown = loadingText->text;
  });
  EXPECT_EQ(run.engine.ActiveScene().name, "MainMenu");
  EXPECT_EQ(lastShown, "100 %") << "the loading screen is full in the frame before the menu replaces it";
  // At 0.02 s a frame the wait of 2 s takes 100 frames, and the upper limit leaves 50 more for the
  // load itself.
  EXPECT_GT(frames, 100) << "after the 2 s wait";
  EXPECT_LT(frames, 150) << "and a load spread over a few frames";
  EXPECT_FALSE(game::GameManager::Instance()) << "the controller went with its scene";
  // Leaving by Home must not set the flag that Next sets, as the menu would otherwise take it for
  // a finished level.
  EXPECT_FALSE(game::GameManager::IsNext());
}

TEST(ScreensTest, NextSetsTheReturnValuesAndRestartRunsTheSameLevelAgain) {
  {
    // The braces end the first run before the second begins, so that only one game exists at a
    // time.
    BundledRun run(3);
    run.engine.RunFrames(2, 0.02f);
    run.Manager().Next();
    // Level 3 has index 2 when counted from 0, and that index is what Next leaves behind, set at
    // once and before the menu is loaded.
    EXPECT_EQ(game::GameManager::LevelNumberToActivate(), 2);
    EXPECT_TRUE(game::GameManager::IsNext());
    run.RunUntilScene("MainMenu", 10);
    EXPECT_EQ(run.engine.ActiveScene().name, "MainMenu");
  }
  {
    BundledRun run(2);
    run.engine.RunFrames(2, 0.02f);
    rt::Ref<game::GameManager> first = &run.Manager();
    // A count other than 0 is needed here, or the check for 0 after the restart would pass even if
    // the old value were carried over.
    run.Manager().KilledByPlayer = 2;
    run.Manager().Restart();
    // 200 frames of 0.02 s make 4 s, enough for the 2 s wait and the load that follows it.
    run.engine.RunFrames(200, 0.02f);
    ASSERT_TRUE(game::GameManager::Instance());
    EXPECT_FALSE(first) << "the first controller went with its scene";
    EXPECT_EQ(run.Manager().CurrentLevel, 1) << "the same level runs again";
    EXPECT_EQ(run.Manager().KilledByPlayer, 0) << "from a fresh start";
    EXPECT_EQ(run.log.Count("loaded GamePlay"), 2u);
  }
}

TEST(ScreensTest, TheMessageBoxsCloseButtonShutsItUntilTheNextMessage) {
  BundledRun run(2);
  run.RunFor(2.1f);
  ASSERT_NE(run.engine.Find("UI/MessageBox"), nullptr) << "the first message opens the box 2 s after the start";
  run.Click("UI/MessageBox/CloseButton");
  run.RunFor(0.1f);
  EXPECT_EQ(run.engine.Find("UI/MessageBox"), nullptr) << "the close button shuts it";
  // Three seconds is longer than the 2 s a message takes to appear, so a message still on its way
  // would have opened the box again by now.
  run.RunFor(3);
  EXPECT_EQ(run.engine.Find("UI/MessageBox"), nullptr) << "and it stays shut";
  run.Manager().DisplayMessage();
  run.RunFor(2.1f);
  ASSERT_NE(run.engine.Find("UI/MessageBox"), nullptr) << "the next message opens it again";
  EXPECT_EQ(run.engine.Find("UI/MessageBox/MessageText")->GetComponent<rt::Text>()->text,
            "The herd grazes across the plain. Stay low: they bolt when you step out.");
}

// Paused, the game behind is dimmed and holds no presses: the pause screen's buttons stand
// over an open message and the riding buttons alike, and resuming gives the buttons back.
TEST(ScreensTest, ThePauseScreenCoversTheGameAndAnOpenMessage) {
  BundledRun run(10);
  run.RunFor(2.1f);
  ASSERT_NE(run.engine.Find("UI/MessageBox"), nullptr) << "the opening message is up";
  auto middle = [&](const char* path) { return run.engine.Find(path)->GetComponent<rt::RectTransform>()->CanvasRect().Center(); };
  // Both positions are taken before the pause, while the box and the riding buttons are active,
  // because Find does not return inactive objects and the lambda relies on its result.
  const rt::Vec2 close = middle("UI/MessageBox/CloseButton");
  const rt::Vec2 gas = middle("Level10/RidingCamera/RidingButtons/GasButton");
  rt::EventSystem& events = run.engine.Get<rt::EventSystem>();
  run.Click("UI/PauseButton");
  ASSERT_NE(events.WidgetAt(close), nullptr);
  EXPECT_EQ(events.WidgetAt(close)->Path().rfind("UI/PausePanel", 0), 0u)
      << "the message's close button lies under the pause screen, found " << events.WidgetAt(close)->Path();
  // No handler at all is expected at this spot, not even one of the pause screen, so a press there
  // has no effect.
  EXPECT_EQ(events.HandlerAt(gas), nullptr) << "the riding buttons take no presses while paused";
  run.Click("UI/PausePanel/ResumeButton");
  EXPECT_EQ(events.HandlerAt(gas), run.engine.Find("Level10/RidingCamera/RidingButtons/GasButton")) << "resumed";
}

}  // namespace
