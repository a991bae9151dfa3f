// Handing control between riding, cut-scenes and walking, and the mission's scripted steps:
// the player trigger's EnablePlayerQuad, the cut-scene's EnableTPC, the proceed and bomb
// buttons, on small scenes run with 0.2 s frames.

#include "animals/CustomAI.h"
#include "missions/ByName.h"
#include "platform/camera/FreeLookRig.h"
#include "platform/services/MiniMap.h"
#include "support/MissionScene.h"

#include <gtest/gtest.h>

namespace {

using testsupport::MissionScene;

// Stand-ins for the bombs, registered under the bombs' own names only while the build has
// none: the mission reaches them by name, so these tests hold with the real ones too.
class StandInTimeBomb : public rt::Behaviour {
  RT_COMPONENT(StandInTimeBomb, rt::Behaviour)
 public:
  // Flag and SetBoolNamed reach this by its text name, so the member and its RT_FIELD line must
  // keep the same spelling.
  bool isTrigger = false;
};
const rt::TypeInfo& StandInTimeBomb::StaticType() {
  // A function-local static defines the type on the first call and not at program start. That
  // leaves BombType time to look for a real "TimeBomb" before this class takes the name.
  static const rt::TypeInfo& info = rt::DefineType<StandInTimeBomb>("TimeBomb", &StandInTimeBomb::Describe);
  return info;
}
void StandInTimeBomb::Describe(rt::TypeBuilder<StandInTimeBomb>& t) { RT_FIELD(isTrigger); }

class StandInBombSet : public rt::Behaviour {
  RT_COMPONENT(StandInBombSet, rt::Behaviour)
 public:
  bool isTimeBombsPlanted = false;
  // Plants nothing: it only leaves a mark that the proceed test reads back through Flag.
  void PlantTimeBomb() { isTimeBombsPlanted = true; }
};
const rt::TypeInfo& StandInBombSet::StaticType() {
  static const rt::TypeInfo& info = rt::DefineType<StandInBombSet>("TimeBombSettings", &StandInBombSet::Describe);
  return info;
}
// The mission calls the bomb set by name, so the operation has to be described here as well as the
// field; a plain C++ method would not be found.
void StandInBombSet::Describe(rt::TypeBuilder<StandInBombSet>& t) {
  RT_FIELD(isTimeBombsPlanted);
  RT_OP(PlantTimeBomb);
}

const rt::TypeInfo& BombType() {
  if (const rt::TypeInfo* real = rt::TypeRegistry::Find("TimeBomb")) return *real;
  return StandInTimeBomb::StaticType();
}
const rt::TypeInfo& BombSetType() {
  if (const rt::TypeInfo* real = rt::TypeRegistry::Find("TimeBombSettings")) return *real;
  return StandInBombSet::StaticType();
}
// Reads a bool field by name. A null component or a missing field fails the expectation and yields
// false, so a test that expects false still reports the bad lookup instead of passing quietly.
bool Flag(rt::Component* c, std::string_view field) {
  bool value = false;
  EXPECT_TRUE(c && game::GetBoolNamed(*c, field, value)) << "no bool field " << field;
  return value;
}

// A listener that keeps the names of the sources it heard, in order.
class NoiseLog : public rt::Behaviour {
  RT_COMPONENT(NoiseLog, rt::Behaviour)
 public:
  std::vector<std::string> sources;
  // A null source is kept as "nothing" rather than skipped, so the length of the list equals the
  // number of events heard.
  void ReceiveEvent(rt::GameObject* eventSource) { sources.push_back(eventSource ? eventSource->name : "nothing"); }
};
RT_REGISTER(NoiseLog) { RT_MESSAGE(ReceiveEvent); }

// Calls a controller operation by name, as a trigger or a button does.
void Call(game::GameManager& gm, std::string_view operation, const rt::Value& argument = {}) {
  // The operation is looked up on the controller's own type. The assertion below leaves only this
  // helper, so an unknown name is reported without a null call, and the calling test then carries
  // on.
  const rt::OpInfo* op = gm.Type().FindOp(operation);
  ASSERT_NE(op, nullptr) << operation << " is not an operation of GameManager";
  op->call(gm, argument, operation);
}

TEST(HandOverTest, EnablePlayerQuadPutsTheWalkerWhereTheTriggerWasEnteredAndSwitchesOffTheCutScene) {
  // Both shapes of cut-scene are run because a different object is switched off in each: the rig
  // when it carries the camera, the camera's own object when it stands alone.
  for (bool underRig : {true, false}) {
    SCOPED_TRACE(underRig ? "cut-scene camera under a free-look rig" : "cut-scene camera on its own");
    MissionScene s;
    game::LevelDetails& record = s.AddLevel();
    record.Message = {"ride", "walk"};
    record.IsUserQuadBikeLevel = true;
    record.ThirdPersonCam = s.CameraRig();
    rt::GameObject* walker = s.levels[0].player;
    // The walker starts switched off, so finding it active later shows that the call turned it on.
    walker->SetActive(false);
    rt::GameObject* bike = s.engine.CreateObject("Bike", &s.levels[0].root->transform());
    record.QuadBikePlayer = bike;
    record.MiniMapPlayer = bike;
    rt::GameObject* rig = s.engine.CreateObject("CutSceneRig");
    rig->AddComponent<rt::FreeLookRig>();
    rt::GameObject* pivot = s.engine.CreateObject("Pivot", &rig->transform());
    // A null parent makes the camera a root object; the rig then still exists in the scene but has
    // nothing to do with the cut-scene.
    rt::GameObject* cutScene = s.engine.CreateObject("CutSceneCam", underRig ? &pivot->transform() : nullptr);
    record.CutSceneCam = cutScene->AddComponent<rt::Camera>();
    rt::MiniMap* map = s.engine.CreateObject("Radar", &s.ui->transform())->AddComponent<rt::MiniMap>();
    rt::GameObject* entry = s.engine.CreateObject("PlayerTrigger");
    entry->transform().SetPosition({12, 0.5f, -4});
    s.Build();
    // Switched off after Build and before the call, so the later check sees the hand-over turn it
    // on and not a leftover state.
    s.cameraRig->gameObject().SetActive(false);
    s.Frames(1);
    ASSERT_EQ(map->player.Get(), &bike->transform()) << "while riding the mini-map follows the bike";
    ASSERT_TRUE(s.ridingControls->ActiveSelf());
    // The count before the call is the baseline, since start-up may already have reset the pad;
    // the check below looks for exactly one more.
    const int resets = s.trackPad->ResetCount();

    Call(*s.manager, "EnablePlayerQuad", rt::Ref<rt::GameObject>(entry));

    EXPECT_EQ(s.messageText->text, "walk") << "the next message is shown";
    EXPECT_TRUE(walker->ActiveSelf());
    EXPECT_EQ(walker->transform().Position(), rt::Vec3(12, 0.5f, -4)) << "the walker stands where the trigger was entered";
    EXPECT_FALSE(bike->ActiveSelf());
    EXPECT_TRUE(s.cameraRig->gameObject().ActiveSelf()) << "the third-person camera is on";
    // With the camera under the rig, the rig is inactive, and the camera keeps ActiveSelf true but
    // is inactive in the hierarchy through its parent. On its own, the camera object is inactive
    // itself and the unrelated rig stays on.
    EXPECT_EQ(rig->ActiveSelf(), !underRig) << "a rig carrying the cut-scene camera goes off as a whole";
    EXPECT_EQ(cutScene->ActiveInHierarchy(), false);
    EXPECT_EQ(cutScene->ActiveSelf(), underRig) << "under a rig the camera's own object is left as it was";
    EXPECT_FALSE(s.ridingControls->ActiveSelf());
    EXPECT_TRUE(s.walkingControls->ActiveSelf());
    EXPECT_EQ(s.trackPad->ResetCount(), resets + 1) << "the track pad starts from rest";
    EXPECT_EQ(s.Record().MiniMapPlayer.Get(), walker);
    EXPECT_EQ(map->player.Get(), &walker->transform()) << "the mini-map now follows the walking character";
  }
}

TEST(HandOverTest, EnableTPCOnTheSecondLevelSendsTheEnemyAnimalsRunningAndPostsTheirNoise2sLater) {
  MissionScene s;
  s.AddLevel();
  game::LevelDetails& record = s.AddLevel(2);
  record.ThirdPersonCam = s.CameraRig();
  rt::GameObject* panel = s.Panel("GamePlayPanel", false);
  record.GamePlayPanel = panel;
  s.levels[1].enemies[1]->transform().SetPosition({500, 0, 500});  // far from every animal's hearing
  std::vector<rt::GameObject*> listeners;
  // Animals 0 and 2 are tagged Enemy and animal 1 is not, which tells "runs" (two of them) apart
  // from "hears" (all three).
  for (const char* tag : {"Enemy", "Untagged", "Enemy"}) {
    rt::GameObject* animal = s.engine.CreateObject("Animal" + std::to_string(listeners.size()));
    animal->tag = tag;
    animal->AddComponent<game::CustomAI>()->SetEnabled(false);
    animal->AddComponent<NoiseLog>();
    listeners.push_back(animal);
  }
  // Test mode starts the level given by its 1-based number, so 2 runs the second record, the one
  // that holds the panel and the camera.
  s.Build([](game::GameManager& gm) {
    gm.TestMode = true;
    gm.TestLevelNumber = 2;
  });
  // Registration needs the manager, so it comes after Build.
  for (rt::GameObject* animal : listeners) s.manager->Register(animal);
  s.cameraRig->gameObject().SetActive(false);
  s.Frames(1);

  Call(*s.manager, "EnableTPC");

  // No frame runs between the call and these checks, so the flags are the ones EnableTPC itself
  // set.
  for (size_t i = 0; i < listeners.size(); ++i) {
    auto* animal = listeners[i]->GetComponent<game::CustomAI>();
    const bool enemy = listeners[i]->CompareTag("Enemy");
    EXPECT_EQ(animal->isFleeing, enemy) << listeners[i]->name << ": only animals tagged Enemy run, all at once";
    EXPECT_FALSE(animal->isWandering || animal->isIdle) << listeners[i]->name;
  }
  EXPECT_TRUE(panel->ActiveSelf()) << "the in-play panel is back";
  EXPECT_TRUE(s.fade->ActiveSelf()) << "the hand-over fades";
  EXPECT_TRUE(s.cameraRig->gameObject().ActiveSelf()) << "the third-person camera is on";
  // Nine frames of 0.2 s make 1.8 s, just short of the delay; the single frame further down brings
  // it to 2.0 s.
  s.Frames(9);
  for (rt::GameObject* animal : listeners) {
    EXPECT_TRUE(animal->GetComponent<NoiseLog>()->sources.empty()) << "1.8 s after the hand-over nothing is posted yet";
  }
  s.Frames(1);
  for (rt::GameObject* animal : listeners) {
    // Two animals tagged Enemy give two events, and each listener hears both, so even the untagged
    // one holds "Enemy1" twice.
    EXPECT_EQ(animal->GetComponent<NoiseLog>()->sources, (std::vector<std::string>{"Enemy1", "Enemy1"}))
        << animal->name << ": 2 s later, one event from the second enemy per animal tagged Enemy, heard by every listener";
  }
}

TEST(HandOverTest, EnableTPCOnTheTrainingLevelStepsTheMessagesAndTheFourthBringsTheHealthButton) {
  struct Case {
    int calls;             // hand-overs after the opening message
    bool healthButtonOut;  // the cursor has reached 3
  };
  // Message "m0" is already up after the first frame. One call shows "m1" and keeps the next
  // button; the second shows "m2" and swaps it for the health button and the end trigger.
  for (const Case& c : {Case{1, false}, Case{2, true}}) {
    SCOPED_TRACE(std::to_string(c.calls) + " hand-over(s)");
    MissionScene s;
    game::LevelDetails& record = s.AddLevel(2);
    record.IsLevel1 = true;
    record.Message = {"m0", "m1", "m2", "m3", "m4"};
    record.ThirdPersonCam = s.CameraRig();
    rt::GameObject* next = s.Panel("NextButton", true);
    rt::GameObject* health = s.Panel("HealthButton", false);
    rt::GameObject* end = s.Panel("EndTrigger", false);
    record.NextButton = next;
    record.HealthButton = health;
    record.GameEndTrigger = end;
    s.Build();
    s.Frames(1);
    ASSERT_FALSE(s.cameraRig->gameObject().ActiveSelf()) << "the training level starts without the third-person view";
    // One enemy is turned on by hand, so the check that the enemies are off depends on the call
    // and not just on how the level starts.
    s.levels[0].enemies[0]->SetActive(true);

    for (int i = 0; i < c.calls; ++i) Call(*s.manager, "EnableTPC");

    EXPECT_EQ(s.messageText->text, "m" + std::to_string(c.calls)) << "each hand-over shows the next message";
    EXPECT_EQ(next->ActiveSelf(), !c.healthButtonOut);
    EXPECT_EQ(health->ActiveSelf(), c.healthButtonOut);
    EXPECT_EQ(end->ActiveSelf(), c.healthButtonOut);
    for (rt::GameObject* enemy : s.levels[0].enemies) EXPECT_FALSE(enemy->ActiveSelf()) << enemy->name << " is switched off";
    EXPECT_TRUE(s.cameraRig->gameObject().ActiveSelf()) << "the third-person camera is on";
  }
}

// Two separate effects are checked: Proceed is set on levels 1 and 2 but not 3, whatever the
// bombs, while planting depends on a bomb set directly under the level's root. Level 3 with a
// child set therefore plants without proceeding, and a set one step deeper is left alone.
TEST(HandOverTest, ProceedMovesTheFirstTwoLevelsOnAndPlantsTheLevelsOwnBombs) {
  enum Bombs { kNone, kChild, kGrandchild };
  struct Case {
    int level;  // 1-based
    Bombs bombs;
    bool proceed, planted;
  };
  for (const Case& c : {Case{1, kNone, true, false}, Case{2, kChild, true, true}, Case{3, kNone, false, false},
                        Case{3, kChild, false, true}, Case{3, kGrandchild, false, false}}) {
    SCOPED_TRACE("level " + std::to_string(c.level) + (c.bombs == kChild ? " with bombs" : c.bombs ? " with bombs one level down" : ""));
    MissionScene s;
    for (int i = 0; i < 3; ++i) s.AddLevel();
    // Case levels count from 1 and the scene's list from 0, so level 3 is entry 2.
    rt::Transform* holder = &s.levels[static_cast<size_t>(c.level - 1)].root->transform();
    if (c.bombs == kGrandchild) holder = &s.engine.CreateObject("Props", holder)->transform();
    rt::Component* bombs = nullptr;
    if (c.bombs != kNone) bombs = s.engine.CreateObject("TimeBombObject", holder)->AddComponent(BombSetType());
    s.Build([&](game::GameManager& gm) {
      gm.TestMode = true;
      gm.TestLevelNumber = c.level;
    });
    // Drops whatever start-up logged, so the warning check at the end speaks for DoProceed alone.
    s.log.Clear();

    Call(*s.manager, "DoProceed");

    EXPECT_EQ(s.manager->Proceed, c.proceed);
    // Without a bomb set there is no flag to read, so the planted column has no effect in those
    // cases.
    if (bombs) {
      EXPECT_EQ(Flag(bombs, "isTimeBombsPlanted"), c.planted);
    }
    EXPECT_TRUE(s.log.Lines("warning").empty()) << "a level without its own bomb set is not an error";
  }
}

TEST(HandOverTest, BombButtonStartsTheFirstActiveBombAndGoesAway) {
  MissionScene s;
  s.AddLevel();
  // Created before the other two, so a search that also took inactive objects would be likely to
  // meet this one first.
  rt::GameObject* sleeping = s.engine.CreateObject("SleepingBomb");
  rt::Component* sleepingBomb = sleeping->AddComponent(BombType());
  sleeping->SetActive(false);
  rt::Component* first = s.engine.CreateObject("PlayerBomb")->AddComponent(BombType());
  rt::Component* second = s.engine.CreateObject("OtherBomb")->AddComponent(BombType());
  s.Build();
  // A real bomb may start with another value, so the flags are cleared by name before the call; a
  // true one afterwards can then only come from TriggerBomb.
  for (rt::Component* bomb : {sleepingBomb, first, second}) game::SetBoolNamed(*bomb, "isTrigger", false);
  s.bombButton->SetActive(true);

  Call(*s.manager, "TriggerBomb");

  EXPECT_TRUE(Flag(first, "isTrigger")) << "the first bomb among the active objects counts down";
  EXPECT_FALSE(Flag(second, "isTrigger")) << "only one bomb starts";
  EXPECT_FALSE(Flag(sleepingBomb, "isTrigger")) << "a bomb on an inactive object is not found";
  EXPECT_FALSE(s.bombButton->ActiveSelf());
}

TEST(HandOverTest, RecordOperationsByNameReachTheRunningLevelsRecord) {
  MissionScene s;
  // Two levels, each with its own health panel, so an operation that reached the wrong record
  // would show up on the first level's panel.
  for (int i = 0; i < 2; ++i) s.AddLevel();
  rt::GameObject* otherPanel = s.Panel("Level1HealthPanel", false);
  rt::GameObject* healthPanel = s.Panel("Level2HealthPanel", false);
  rt::GameObject* playPanel = s.Panel("Level2PlayPanel", false);
  s.records[0].HealthRestorePanel = otherPanel;
  s.records[1].HealthRestorePanel = healthPanel;
  s.records[1].GamePlayPanel = playPanel;
  s.Build([](game::GameManager& gm) {
    gm.TestMode = true;
    gm.TestLevelNumber = 2;
  });

  // The names are matched as text against the controller's operations, so they must be spelled
  // exactly as registered there.
  Call(*s.manager, "RestoreHealthPanel");
  Call(*s.manager, "GetCotrolBack");

  EXPECT_TRUE(healthPanel->ActiveSelf());
  EXPECT_TRUE(playPanel->ActiveSelf());
  EXPECT_FALSE(otherPanel->ActiveSelf()) << "another level's record is not touched";
}

}  // namespace
