// The mission controller: level choice, goals, waves, the training level's health restore
// and the scheduling of the end screens, on small scenes run with 0.2 s frames.

#include "platform/input/InputSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/PressBindings.h"
#include "platform/ui/RectTransform.h"
#include "support/MissionScene.h"

#include <gtest/gtest.h>

namespace {

using testsupport::MissionScene;

TEST(GameManagerTest, TestModePicksItsLevelAndTheOtherLevelsGo) {
  MissionScene s;
  for (int i = 0; i < 3; ++i) s.AddLevel();
  rt::GameObject* hidden = s.engine.CreateObject("Hidden");
  rt::GameObject* shown = s.engine.CreateObject("Shown");
  // Both objects start in the opposite of the state their list asks for, so the checks see a real
  // change.
  shown->SetActive(false);
  s.records[2].ObjectsToDisable = {hidden};
  s.records[2].ObjectsToEnable = {shown};
  // These references turn false when their object is destroyed, which lets the test ask about the
  // roots afterwards; a raw pointer would be left dangling.
  rt::Ref<rt::GameObject> level1 = s.levels[0].root, level2 = s.levels[1].root, level3 = s.levels[2].root;
  game::MainMenuManager::LevelNumber() = 1;
  s.Build([](game::GameManager& gm) {
    gm.TestMode = true;
    gm.TestLevelNumber = 3;
  });

  // Levels are numbered from 1 and records indexed from 0, so level 3 is index 2.
  EXPECT_EQ(s.manager->CurrentLevel, 2) << "test mode runs level 3 whatever the menu selected";
  EXPECT_EQ(game::GameManager::Instance().Get(), s.manager);
  EXPECT_FALSE(hidden->ActiveSelf());
  EXPECT_TRUE(shown->ActiveSelf());
  s.Frames(1);
  EXPECT_FALSE(level1) << "other levels' roots are destroyed at the end of the first frame";
  EXPECT_FALSE(level2);
  EXPECT_TRUE(level3);
}

TEST(GameManagerTest, SelectedLevelOutsideTheRecordsIsRefusedNotIndexed) {
  MissionScene s;
  s.AddLevel();
  rt::Ref<rt::GameObject> level1 = s.levels[0].root;
  // One record exists, so 4 would index past the end if it were used unchecked.
  game::MainMenuManager::LevelNumber() = 4;
  s.Build();
  s.Frames(2);
  EXPECT_FALSE(s.manager->IsEnabled());
  EXPECT_TRUE(s.log.Contains("level 4 does not exist"));
  EXPECT_FALSE(level1) << "no level's objects stay alive without a mission to run them";
  EXPECT_EQ(s.log.Lines("error").size(), 1u) << "said in one line";
  // The selected level is shared by the whole process and outlives this scene. It is put back
  // because later tests build without test mode and expect level 1.
  game::MainMenuManager::LevelNumber() = 1;
}

TEST(GameManagerTest, SoundSwitchDecidesTheGlobalAudioPause) {
  struct Case {
    // With nothing stored the audio is paused, as it is for 0 and 5; among these values only
    // exactly 1 leaves the sound on.
    int stored;  // -1: absent
    bool paused;
  };
  for (const Case& c : {Case{-1, true}, Case{1, false}, Case{5, true}, Case{0, true}}) {
    MissionScene s;
    // Has to be stored before Build, since the pause is already checked before the first frame.
    if (c.stored >= 0) rt::PlayerPrefs::SetInt("SoundsOn", c.stored);
    s.AddLevel();
    s.Build();
    EXPECT_EQ(rt::AudioListener::IsPaused(), c.paused) << "\"SoundsOn\" = " << c.stored;
  }
}

TEST(GameManagerTest, TimeLevelCountsDownAndFailsTheFrameAfterReachingZero) {
  MissionScene s;
  s.AddLevel();
  s.records[0].isTimeLevel = true;
  s.records[0].LevelTime = 0.5f;
  s.Build();

  // 0.5 goes to 0.3, 0.1 and -0.1. The display stops at 00:00 although the time itself is below
  // zero.
  s.Frames(3);
  EXPECT_NEAR(s.manager->TimeLeft, -0.1f, 1e-4f);
  EXPECT_EQ(s.timer->text, "TIME LEFT: 00:00");
  EXPECT_FALSE(s.manager->GameFailed) << "the subtraction reached zero; the failure waits a frame";
  s.Frames(1);
  EXPECT_TRUE(s.manager->GameFailed);
  // The failure was seen in the frame before, so 9 frames make 1.8 s and the tenth completes the 2
  // s.
  s.Frames(9);
  EXPECT_FALSE(s.failedPanel->ActiveSelf()) << "1.8 s after the failure the panel is still closed";
  s.Frames(1);
  EXPECT_TRUE(s.failedPanel->ActiveSelf()) << "MissionFailed runs 2 s after the frame that saw the failure";
  EXPECT_TRUE(s.log.Contains("failed level 1"));
}

TEST(GameManagerTest, TimeDisplayShowsMinutesAndSecondsAndThePanelFollowsTheGoal) {
  struct Case {
    bool timeLevel;
    float levelTime;
    const char* shown;
  };
  // The clock has lost one frame when it is read, and part seconds are dropped: 90 - 0.2 = 89.8
  // shows 01:29, and 600.5 - 0.2 = 600.3 shows 10:00. Without a time goal the text stays empty.
  for (const Case& c : {Case{true, 90, "TIME LEFT: 01:29"}, Case{true, 600.5f, "TIME LEFT: 10:00"},
                        Case{false, 90, ""}}) {
    MissionScene s;
    s.AddLevel();
    s.records[0].isTimeLevel = c.timeLevel;
    s.records[0].LevelTime = c.levelTime;
    s.Build();
    s.Frames(1);
    EXPECT_EQ(s.timer->text, c.shown) << c.levelTime;
    EXPECT_EQ(s.timePanel->ActiveSelf(), c.timeLevel) << "the time panel shows only on time levels";
    s.Frames(100);
    if (!c.timeLevel) {
      EXPECT_FALSE(s.manager->GameFailed || s.manager->GameCompleted) << "no goal: never ends";
    } else {
      EXPECT_NE(s.timer->text, c.shown) << c.levelTime << ": 100 frames later the display has moved on";
      // About 69.8 s or 580.3 s are left here, and the next frame stays within the same second.
      // The text must therefore be written again even though the digits have not changed.
      s.timer->text = "covered";
      s.Frames(1);
      // Searching backwards from position 0 can match only at the start, so this asks whether the
      // text begins with the prefix.
      EXPECT_EQ(s.timer->text.rfind("TIME LEFT: ", 0), 0u) << "text written over within a second is put back";
    }
  }
}

TEST(GameManagerTest, KillGoalCompletesAtTheNextStepAndTheCompletedScreenFollows2sLater) {
  MissionScene s;
  s.AddLevel();
  s.records[0].isKillsLevel = true;
  s.records[0].NumbersToKill = 3;
  s.Build();
  // Level 1 is the highest open level and the one being played, which is the condition for
  // completion to raise the value to 2.
  rt::PlayerPrefs::SetInt("LevelsUnlocked", 1);
  s.Frames(1);
  s.manager->KilledByPlayer = 2;
  s.Frames(1);
  EXPECT_FALSE(s.manager->GameCompleted);
  s.manager->KilledByPlayer = 3;
  s.Frames(1);
  EXPECT_TRUE(s.manager->GameCompleted);
  // The frame that saw the third kill scheduled the screen; 9 frames are 1.8 s and the next one
  // reaches 2 s.
  s.Frames(9);
  EXPECT_FALSE(s.completedPanel->ActiveSelf());
  s.Frames(1);
  EXPECT_TRUE(s.completedPanel->ActiveSelf());
  EXPECT_EQ(rt::PlayerPrefs::GetInt("LevelsUnlocked"), 2) << "completing the highest open level opens the next";
  EXPECT_TRUE(rt::PlayerPrefs::HasKey("RateUs"));
  EXPECT_FALSE(s.rateUsPanel->ActiveSelf()) << "the rate-us prompt belongs to levels 6 and 11";

  s.manager->GameFailed = true;
  // 4 s, twice the delay of an end screen, so a failure scheduled by the late flag would have
  // opened its panel by now.
  s.Frames(20);
  EXPECT_FALSE(s.failedPanel->ActiveSelf()) << "once an end screen is scheduled a later flag changes nothing";
}

TEST(GameManagerTest, BothFlagsInOneFrameCompleteTheMission) {
  MissionScene s;
  s.AddLevel();
  s.Build();
  s.Frames(1);
  s.manager->GameCompleted = true;
  s.manager->GameFailed = true;
  // One frame to see the flags and ten for the 2 s delay.
  s.Frames(11);
  EXPECT_TRUE(s.completedPanel->ActiveSelf()) << "the goal the player reached counts";
  EXPECT_FALSE(s.failedPanel->ActiveSelf());
}

TEST(GameManagerTest, SecondWaveComesOnceWhenTheCountReachesOrPassesTheFirstWavesSize) {
  struct Case {
    // Wave 0 has 4 enemies. The path 1, 3, 5 jumps over 4 and still counts, 7 passes it in the
    // first step, and 1, 2, 3 stays below it.
    std::vector<int> killsPerFrame;  // KilledByPlayer before each frame
    bool secondWave;
  };
  // Two kills in one frame (3 -> 5), or kills from outside the wave, pass the size without
  // ever equalling it: the wave still comes, and only once.
  for (const Case& c : {Case{{1, 2, 3, 4, 5, 6}, true}, Case{{1, 3, 5, 6}, true}, Case{{7}, true},
                        Case{{1, 2, 3}, false}, Case{{0, 0}, false}}) {
    MissionScene s;
    s.AddLevel(10);
    auto& enemies = s.levels[0].enemies;
    game::EnemyGroups wave0, wave1;
    // Enemies 0 to 3 form the first wave and 4 to 9 the second. Enemy 9, the last of the second,
    // stands for its wave in the checks.
    for (int i = 0; i < 4; ++i) wave0.EnemyGroupsArray.emplace_back(enemies[static_cast<size_t>(i)]);
    for (int i = 4; i < 10; ++i) wave1.EnemyGroupsArray.emplace_back(enemies[static_cast<size_t>(i)]);
    s.records[0].EnemiesGroup = true;
    s.records[0].EnemyGroupsObj = {wave0, wave1};
    s.Build();

    s.Frames(1);
    EXPECT_TRUE(enemies[3]->ActiveSelf()) << "wave 0 is out from the first frame";
    EXPECT_FALSE(enemies[4]->ActiveSelf());
    for (int kills : c.killsPerFrame) {
      s.manager->KilledByPlayer = kills;
      s.Frames(1);
    }
    EXPECT_EQ(enemies[9]->ActiveSelf(), c.secondWave) << "counter path ending at " << c.killsPerFrame.back();
    if (c.secondWave) {
      // Switched off by hand so that a repeated release would be visible as the enemy coming back;
      // the count then rises far past the wave's size again.
      enemies[9]->SetActive(false);
      s.manager->KilledByPlayer += 10;
      s.Frames(2);
      EXPECT_FALSE(enemies[9]->ActiveSelf()) << "the wave is released once, not again on later kills";
    }
  }
}

TEST(GameManagerTest, SingleWaveLevelReleasesNothingMore) {
  MissionScene s;
  s.AddLevel(2);
  game::EnemyGroups wave0;
  for (auto* e : s.levels[0].enemies) wave0.EnemyGroupsArray.emplace_back(e);
  s.records[0].EnemiesGroup = true;
  s.records[0].EnemyGroupsObj = {wave0};
  s.Build();
  s.Frames(1);
  // Equal to the size of wave 0, which is what calls for a second wave; the list has no index 1,
  // so the request must end without touching anything.
  s.manager->KilledByPlayer = 2;
  s.Frames(3);
  EXPECT_TRUE(s.Record().EnemiesGroup) << "the second-wave request is raised but finds no wave to release";
  EXPECT_EQ(s.levels[0].enemies[1]->ActiveSelf(), true) << "and wave 0 stays as it was";
}

TEST(GameManagerTest, TrainingLevelRestoresHealthOnceWhileTheButtonIsHeld) {
  MissionScene s;
  s.AddLevel();
  rt::GameObject* healthPanel = s.Panel("HealthPanel", true);
  auto* health = s.engine.CreateObject("Health", &healthPanel->transform())->AddComponent<rt::Image>();
  health->fillAmount = 0.5f;
  s.records[0].IsLevel1 = true;
  s.records[0].Health = health;
  s.records[0].Message = {"m0", "m1", "m2"};
  s.Build();
  auto* motor = s.levels[0].player->GetComponent<rt::CharacterMotor>();
  // Set before the first frame so that the revival can be told from the player's state at the
  // start.
  motor->isAlive = false;
  s.Frames(1);
  EXPECT_FLOAT_EQ(health->fillAmount, 0.5f) << "nothing fills while the button is up";

  s.manager->HealthButtonDown();
  int frames = 0;
  // 40 frames are 8 s, comfortably above the 5 s expected, and end the loop if the bar does not
  // fill.
  while (!motor->isAlive && frames < 40) {
    s.Frames(1);
    ++frames;
  }
  EXPECT_TRUE(motor->isAlive) << "revived at a full bar";
  // (1 - 0.5) / 0.1 is 5 s, or 25 frames; the tolerance lets 24 to 26 pass.
  EXPECT_NEAR(frames * MissionScene::kFrame, 5.0f, 0.21f) << "half a bar at 0.1 per second takes 5 s";
  EXPECT_FALSE(healthPanel->ActiveSelf());
  EXPECT_EQ(s.messageText->text, "m1") << "and the next message is shown";
  // The button is still held, as HealthButtonUp was not called, so the condition for filling
  // remains. A second restore would move the text on to "m2".
  healthPanel->SetActive(true);
  s.Frames(5);
  EXPECT_EQ(s.messageText->text, "m1") << "the restore happens once";
}

// The health button as the scene wires it: a button whose press and release reach the
// controller. Hidden while held, it still ends the restore.
TEST(GameManagerTest, HidingTheHeldHealthButtonStopsTheRestore) {
  MissionScene s;
  s.AddLevel();
  s.ui->AddComponent<rt::Canvas>();
  rt::GameObject* healthPanel = s.Panel("HealthPanel", true);
  auto* health = s.engine.CreateObject("Health", &healthPanel->transform())->AddComponent<rt::Image>();
  health->fillAmount = 0.2f;
  rt::GameObject* button = s.Panel("HealthButton", true);
  button->AddComponent<rt::RectTransform>()->Place({300, 200}, {300, 100}, {0, 0});
  button->AddComponent<rt::Image>();
  button->AddComponent<rt::Button>();
  auto* hold = button->AddComponent<rt::PressBindings>();
  s.records[0].IsLevel1 = true;
  s.records[0].Health = health;
  s.Build();
  // Each binding names the manager's method as text; the press list gets HealthButtonDown and the
  // release list HealthButtonUp.
  for (const char* op : {"HealthButtonDown", "HealthButtonUp"}) {
    rt::CallBinding call;
    call.target = s.manager;
    call.operation = op;
    (std::string(op) == "HealthButtonDown" ? hold->onPress : hold->onRelease).push_back(call);
  }
  s.Frames(1);

  rt::EventSystem::Current().PointerDown({300, 200});
  // 5 frames of 0.2 s at 0.1 per second add 0.1 to the starting 0.2.
  s.Frames(5);
  EXPECT_NEAR(health->fillAmount, 0.3f, 1e-4f) << "1 s held fills a tenth of the bar";
  // The finger is still down. If hiding did not count as a release, the next 10 frames would take
  // the bar from 0.3 to 0.5.
  button->SetActive(false);
  s.Frames(10);
  EXPECT_NEAR(health->fillAmount, 0.3f, 1e-4f) << "the button hidden under the finger stops the filling";
  // The release comes after the hold has already ended, and must not start or add anything.
  rt::EventSystem::Current().PointerUp({300, 200});
  s.Frames(5);
  EXPECT_NEAR(health->fillAmount, 0.3f, 1e-4f) << "and the finger's release changes nothing";
}

TEST(GameManagerTest, SpawnRequestSwitchesTheTrainingLevelsEnemiesOnOnce) {
  struct Case {
    const char* what;
    bool training;
    bool requestedByScene;  // else a trigger raises SpawnEnemies after the first frame
    bool spawned;
  };
  for (const Case& c : {Case{"training level, run-time request", true, false, true},
                        Case{"training level, request in the scene", true, true, true},
                        Case{"another level", false, false, false}}) {
    MissionScene s;
    s.AddLevel(3);
    // Placed after the three real enemies in the list; switching the enemies on has to cope with
    // this null entry.
    s.records[0].Enemies.emplace_back();  // an entry whose enemy is gone is passed over
    s.records[0].IsLevel1 = c.training;
    s.records[0].SpawnEnemies = c.requestedByScene;
    s.Build();
    const auto& enemies = s.levels[0].enemies;
    s.Frames(1);
    if (!c.requestedByScene) {
      EXPECT_FALSE(enemies[0]->ActiveSelf()) << c.what << ": nobody comes before the request";
      // Raised on the record the manager is running, as a trigger would during play, and answered
      // in the next frame.
      s.Record().SpawnEnemies = true;
      s.Frames(1);
    }
    for (rt::GameObject* e : enemies) EXPECT_EQ(e->ActiveSelf(), c.spawned) << c.what << ": " << e->name;

    // A downed enemy stays down: the request is answered once, and a level that was not the
    // training level when it came has spent it.
    enemies[0]->SetActive(false);
    // For the third case this makes the level a training level after the request. Had the request
    // stayed pending, enemies would appear in the following frames.
    s.Record().IsLevel1 = true;
    s.Frames(3);
    EXPECT_FALSE(enemies[0]->ActiveSelf()) << c.what << ": the request is answered only once";
    EXPECT_EQ(enemies[1]->ActiveSelf(), c.spawned) << c.what;
  }
}

TEST(GameManagerTest, MessagesStepThroughTheRecordAndOpenTheBox2sLater) {
  for (int count : {1, 3}) {
    MissionScene s;
    s.AddLevel();
    s.records[0].Message = count == 1 ? std::vector<std::string>{"m0"} : std::vector<std::string>{"m0", "m1", "m2"};
    s.Build();
    EXPECT_EQ(s.messageText->text, "m0") << "the first message is shown on creation";
    s.Frames(9);
    EXPECT_FALSE(s.messageBox->ActiveSelf());
    s.Frames(1);
    EXPECT_TRUE(s.messageBox->ActiveSelf()) << "the box opens 2 s later";

    std::vector<std::pair<std::string, bool>> seen;
    for (int i = 0; i < 3; ++i) {
      // Closed before each call, so an open box in the result was opened by that call.
      s.messageBox->SetActive(false);
      s.manager->DisplayMessage();
      // Ten frames are the 2 s after which the box opens; fewer would record it as still shut.
      s.Frames(10);
      seen.emplace_back(s.messageText->text, s.messageBox->ActiveSelf());
    }
    using Seen = std::vector<std::pair<std::string, bool>>;
    if (count == 3) {
      EXPECT_EQ(seen, (Seen{{"m1", true}, {"m2", true}, {"m2", false}})) << "after the last message the box stays shut";
      EXPECT_EQ(s.log.Count("m2"), 2u) << "each shown message is logged";
    } else {
      // With one message there is no last step to stop at: the text stays "m0" and each call opens
      // the box again, unlike the list of three.
      EXPECT_EQ(seen, (Seen{{"m0", true}, {"m0", true}, {"m0", true}})) << "a single message opens the box every time";
    }
  }
}

TEST(GameManagerTest, FadeDarkensHoldsAndClearsThenSwitchesItselfOff) {
  MissionScene s;
  s.AddLevel();
  s.Build();
  std::vector<float> alpha;
  for (int i = 0; i < 18; ++i) {
    s.Frames(1);
    // -1 marks a fade that is switched off, which a colour value alone could not tell from one
    // that is merely clear.
    alpha.push_back(s.fade->ActiveSelf() ? s.fadeImage->color.a : -1);
  }
  EXPECT_NEAR(alpha[4], 1.0f, 1e-4f) << "fully dark within 1 s";
  EXPECT_NEAR(alpha[9], 1.0f, 1e-4f) << "held until the fade-out 2 s after the call";
  // Entry i is taken after i + 1 frames, so this is 2.4 s. Clearing begins after entry 9 at 0.2 a
  // frame: 0.8, then 0.6, reaching 0 at entry 14, one before the check for switched off.
  EXPECT_NEAR(alpha[11], 0.6f, 1e-4f) << "then clearing";
  EXPECT_EQ(alpha[15], -1) << "clear and switched off";
}

TEST(GameManagerTest, LevelStartPlacesItsPlayerAimsTheCameraAtItAndHidesTheBombButton) {
  struct Case {
    bool useMainPlayer;
    bool changePosition;
  };
  // Three places far apart compared with the tolerance of 1e-4, so a character at the wrong one
  // cannot pass by chance.
  const rt::Vec3 mainAt{3, 0, 3}, ownAt{-4, 0, 2}, startAt{12, 0.5f, -7};
  for (const Case& c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
    const std::string when = std::string(c.useMainPlayer ? "main player" : "level's player") +
                             (c.changePosition ? ", moved to the start" : ", left in place");
    MissionScene s;
    s.AddLevel();
    // Both characters exist in every case, so the test also notices if the wrong one is chosen or
    // moved.
    rt::GameObject* main = s.AddMainPlayer();
    main->transform().SetPosition(mainAt);
    rt::GameObject* own = s.levels[0].player;
    own->transform().SetPosition(ownAt);
    rt::GameObject* start = s.engine.CreateObject("Start", &s.levels[0].root->transform());
    start->transform().SetPosition(startAt);
    s.records[0].UseMainPlayer = c.useMainPlayer;
    s.records[0].DoChangePositionInStart = c.changePosition;
    s.records[0].PlayerPosition = &start->transform();
    s.records[0].ThirdPersonCam = s.CameraRig();
    s.Build();

    rt::GameObject* player = c.useMainPlayer ? main : own;
    rt::GameObject* other = c.useMainPlayer ? own : main;
    EXPECT_EQ(s.Record().LevelPlayer.Get(), player) << when;
    // The start position wins when the move is asked for; otherwise the chosen character is
    // expected at its own place. It is checked before any frame, so the placement has to happen
    // during Build.
    const rt::Vec3 expected = c.changePosition ? startAt : (c.useMainPlayer ? mainAt : ownAt);
    EXPECT_LT(rt::Distance(player->transform().Position(), expected), 1e-4f) << when << ": placed on creation";
    EXPECT_LT(rt::Distance(other->transform().Position(), c.useMainPlayer ? ownAt : mainAt), 1e-4f)
        << when << ": the other character stays where it was";
    EXPECT_TRUE(s.bombButton->ActiveSelf()) << "the bomb button waits for the first frame";

    // Aiming the camera and hiding the bomb button belong to the first frame, unlike the placement
    // above.
    s.Frames(1);
    EXPECT_EQ(s.follow->target.Get(), player->GetComponent<rt::CharacterMotor>()) << when << ": the camera follows it";
    EXPECT_FALSE(s.bombButton->ActiveSelf()) << when << ": no bomb to defuse at the start";
  }
}

TEST(GameManagerTest, TrainingLevelStartsWithoutTheThirdPersonViewAndEveryLevelSetsItsEndTrigger) {
  struct Case {
    bool training;
    bool showOnStart;
  };
  for (const Case& c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
    const std::string when = std::string(c.training ? "training level" : "other level") +
                             (c.showOnStart ? ", trigger shown on start" : ", trigger hidden on start");
    MissionScene s;
    s.AddLevel();
    // Both panels begin visible, so on the training level the start has to close them, while
    // elsewhere it has to leave them open.
    rt::GameObject* gamePlayPanel = s.Panel("GamePlayPanel", true);
    rt::GameObject* healthPanel = s.Panel("HealthRestorePanel", true);
    // The trigger starts the other way round, so that the start must switch it.
    rt::GameObject* trigger = s.engine.CreateObject("GameEndTrigger", &s.levels[0].root->transform());
    trigger->SetActive(!c.showOnStart);
    s.records[0].IsLevel1 = c.training;
    s.records[0].showOnStart = c.showOnStart;
    s.records[0].GameEndTrigger = trigger;
    s.records[0].GamePlayPanel = gamePlayPanel;
    s.records[0].HealthRestorePanel = healthPanel;
    s.records[0].ThirdPersonCam = s.CameraRig();
    s.Build();
    s.Frames(1);
    EXPECT_EQ(s.cameraRig->gameObject().ActiveSelf(), !c.training) << when;
    // Training and the trigger setting are varied separately: the camera and panels must follow
    // the first alone, the trigger the second alone.
    EXPECT_EQ(gamePlayPanel->ActiveSelf(), !c.training) << when;
    EXPECT_EQ(healthPanel->ActiveSelf(), !c.training) << when;
    EXPECT_EQ(trigger->ActiveSelf(), c.showOnStart) << when;
  }
}

TEST(GameManagerTest, EachPressOfTheUKeyResetsTheTrackPadOnce) {
  MissionScene s;
  s.AddLevel();
  s.Build();
  auto& input = s.engine.Get<rt::InputSystem>();
  struct Step {
    const char* what;
    rt::Key key;  // goes down (or up) before the step's frames
    bool down;
    // Several frames with the key held show whether the reset reacts to the press itself or to the
    // key being down.
    int frames;
    int resets;  // total after the step
  };
  s.Frames(1);
  // The steps build on one another: the total stays 0 for Y, becomes 1 during four held frames of
  // U, is still 1 after the release and reaches 2 with the second press.
  for (const Step& step : {Step{"another key", rt::Key::Y, true, 2, 0}, Step{"U pressed and held", rt::Key::U, true, 4, 1},
                           Step{"U released", rt::Key::U, false, 2, 1}, Step{"U pressed again", rt::Key::U, true, 1, 2}}) {
    if (step.down) input.PressKey(step.key);
    else input.ReleaseKey(step.key);
    s.Frames(step.frames);
    EXPECT_EQ(s.trackPad->ResetCount(), step.resets) << step.what;
  }
}

}  // namespace
