// The world's player triggers and the tapped door: on small scenes, who walks, rides or drives
// into which trigger and what the mission makes of it, and a door tapped through the main
// camera; then the bundled levels that use them. Movers are character movers pushed by the
// test; frames are 0.2 s on the small mission scenes and 0.02 s elsewhere.

#include "missions/DoorTrigger.h"
#include "missions/PlayerTriggers.h"
#include "platform/camera/Camera.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/setup/StandardSystems.h"
#include "platform/shooter/CharacterHealth.h"
#include "platform/shooter/CharacterMotor.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "support/BundledGame.h"
#include "support/MissionScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using testsupport::MissionScene;

// A level with a trigger box at (0, 0, 10) and the walker of the record switched off, as
// on a riding level.
struct TriggerScene : MissionScene {
  rt::GameObject* trigger = nullptr;
  rt::GameObject* bike = nullptr;

  // The name and tag given to the trigger decide what it does, so they are the parameters; the
  // rest is the same for every test. The level begins as a ride, with the walker off and the bike
  // on, which makes a hand-over visible as the two changing places.
  TriggerScene(const std::string& name, const std::string& tag) {
    game::LevelDetails& record = AddLevel();
    // The third message is there to expose a double advance: one hand-over shows "walk on", two
    // would show "third".
    record.Message = {"ride", "walk on", "third"};
    record.IsUserQuadBikeLevel = true;
    record.ThirdPersonCam = CameraRig();
    levels[0].player->SetActive(false);
    bike = engine.CreateObject("Bike", &levels[0].root->transform());
    record.QuadBikePlayer = bike;
    trigger = engine.CreateObject(name, &levels[0].root->transform());
    trigger->tag = tag;
    trigger->transform().SetPosition({0, 0, 10});
    auto* box = trigger->AddComponent<rt::BoxCollider>();
    box->SetIsTrigger(true);
    // A 4 m cube around (0, 0, 10) covers x from -2 to 2 and z from 8 to 12. Movers start at z =
    // 0, outside it, and a 10 m step takes them to its middle, with room for several side by side.
    box->SetSize({4, 4, 4});
    trigger->AddComponent<game::PlayerTriggers>();
  }
  // A mover of `tag` standing at (x, 0, 0), under `parent` when given.
  rt::CharacterController* Mover(const std::string& name, const std::string& tag, float x,
                                 rt::GameObject* parent = nullptr) {
    rt::GameObject* o = engine.CreateObject(name, parent ? &parent->transform() : nullptr);
    o->tag = tag;
    o->transform().SetPosition({x, 0, 0});
    auto* mover = o->AddComponent<rt::CharacterController>();
    // Raises the capsule's centre 1 m so that the object's position is near its feet, not its
    // waist.
    mover->center = {0, 1, 0};
    return mover;
  }
  // Moves every mover given 10 m forwards into the trigger in one frame, then runs a frame more.
  void Enter(std::initializer_list<rt::CharacterController*> movers) {
    // Every mover is moved before any frame runs, so they arrive together; a frame between them
    // would make the arrivals separate events and the several-parts test would lose its point.
    for (auto* m : movers) m->Move({0, 0, 10});
    Frames(2);
  }
};

// What a trigger may bring about. An Outcome left at its defaults means nothing happens and the
// trigger stays armed.
struct Outcome {
  bool completed = false;
  bool failed = false;
  bool handedOver = false;
};

// Who enters a trigger and what follows, for every kind of trigger.
TEST(PlayerTriggersTest, EachTriggerAnswersOnlyToWhatEntersIt) {
  struct Case {
    const char* story;
    const char* triggerName;
    const char* triggerTag;
    const char* entererTag;
    const char* rootTag;  // an object the enterer is part of; none when null
    Outcome expected;
  };
  // The rows vary the enterer's own tag and that of its root. Enemies are judged by the root: an
  // untagged part under an "Enemy" root fails the mission, while an "Enemy" part under an untagged
  // root does nothing. The hand-over row named "Level9InstantiatePlayer2" shows that the trigger's
  // name need only contain the key word, not equal it.
  const Case cases[] = {
      {"the player reaches the goal", "Goal", "Untagged", "Player", nullptr, {.completed = true}},
      {"a stray box at the goal", "Goal", "Untagged", "Untagged", nullptr, {}},
      {"a part of an enemy at the goal", "Goal", "Untagged", "Untagged", "Enemy", {}},
      {"the walking player at a hand-over", "InstantiatePlayer", "Untagged", "Player", nullptr, {.completed = true}},
      {"the bike at a hand-over", "Level9InstantiatePlayer2", "Untagged", "Untagged", nullptr, {.handedOver = true}},
      {"an enemy's part at the enemies' goal", "EnemyGoal", "EnemyTriggerGameEnd", "Untagged", "Enemy", {.failed = true}},
      {"the player at the enemies' goal", "EnemyGoal", "EnemyTriggerGameEnd", "Player", nullptr, {}},
      {"an enemy-tagged part of a neutral object", "EnemyGoal", "EnemyTriggerGameEnd", "Enemy", "Untagged", {}},
      {"a stray box on the bomb mark", "PlantTimeBomb", "Untagged", "Untagged", nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.story);
    TriggerScene s(c.triggerName, c.triggerTag);
    rt::GameObject* root = nullptr;
    if (c.rootTag) {
      root = s.engine.CreateObject("Carrier");
      root->tag = c.rootTag;
    }
    rt::CharacterController* enterer = s.Mover("Enterer", c.entererTag, 0, root);
    if (std::string(c.triggerName) == "PlantTimeBomb") {
      // The mark gets its bomb so that staying armed can be put down to who entered; with no child
      // to place, it would stay armed for that reason instead.
      s.engine.CreateObject("PlayerBomb", &s.trigger->transform())->SetActive(false);
    }
    s.Build();
    s.Frames(1);
    s.Enter({enterer});

    // Whatever effect is expected also switches the trigger off, so its state follows from the
    // three flags and needs no column in the table.
    const bool spent = c.expected.completed || c.expected.failed || c.expected.handedOver;
    EXPECT_EQ(s.manager->GameCompleted, c.expected.completed);
    EXPECT_EQ(s.manager->GameFailed, c.expected.failed);
    EXPECT_EQ(s.levels[0].player->ActiveSelf(), c.expected.handedOver) << "the walker appears only on a hand-over";
    EXPECT_EQ(s.bike->ActiveSelf(), !c.expected.handedOver) << "the bike goes only on a hand-over";
    EXPECT_EQ(s.trigger->ActiveSelf(), !spent) << (spent ? "an effect spends the trigger" : "the trigger stays armed");
  }
}

TEST(PlayerTriggersTest, ABikeEnteringWithSeveralPartsHandsOverOnceWhereItArrived) {
  TriggerScene s("InstantiatePlayer", "Untagged");
  // The two parts stand at x = -0.6 and 0.6 under the bike and land inside the trigger in the same
  // step, giving it two entries to answer with a single hand-over.
  rt::CharacterController* front = s.Mover("Front", "Untagged", -0.6f, s.bike);
  rt::CharacterController* rear = s.Mover("Rear", "Untagged", 0.6f, s.bike);
  s.Build();
  s.Frames(1);
  ASSERT_EQ(s.messageText->text, "ride");
  s.Enter({front, rear});

  EXPECT_EQ(s.messageText->text, "walk on") << "both parts arrive in one step, yet the next message is told once";
  // MessageToDisplay is the index of the message to come: "walk on" was index 1, so it now stands
  // at 2. A second hand-over would have moved it to 3.
  EXPECT_EQ(s.manager->MessageToDisplay, 2);
  rt::GameObject* walker = s.levels[0].player;
  ASSERT_TRUE(walker->ActiveSelf());
  // The parts come to rest 0.6 m either side of the trigger's centre, so a bound of 1 m holds
  // whichever of them set the walker's place.
  EXPECT_LT(rt::Distance(walker->transform().Position(), {0, 0, 10}), 1) << "the walker stands where the bike came in";
  EXPECT_TRUE(s.walkingControls->ActiveSelf());
  EXPECT_FALSE(s.ridingControls->ActiveSelf());
  EXPECT_FALSE(s.manager->GameCompleted) << "getting off the bike is no goal";
}

TEST(PlayerTriggersTest, AnEnemyEndTriggerIgnoresThePlayerAndLaterFailsTheMissionForAnEnemy) {
  TriggerScene s("RangerPost", "EnemyTriggerGameEnd");
  // Player and cab keep to x = -1 and 1, both within the trigger's 2 m half width but apart from
  // each other, so the cab can enter while the player still stands inside.
  rt::CharacterController* player = s.Mover("Walker", "Player", -1);
  rt::GameObject* truck = s.engine.CreateObject("Truck");
  truck->tag = "Enemy";
  rt::CharacterController* cab = s.Mover("Cab", "Untagged", 1, truck);
  s.Build();
  s.Frames(1);
  s.Enter({player});
  ASSERT_TRUE(s.trigger->ActiveSelf()) << "the player in the enemies' goal leaves it armed";
  ASSERT_FALSE(s.manager->GameFailed);
  s.Enter({cab});
  EXPECT_TRUE(s.manager->GameFailed) << "the truck's cab reaches the post while the player stands in it";
  EXPECT_FALSE(s.trigger->ActiveSelf());
  // Eleven frames are 2.2 s, time for the delayed failed screen to appear.
  s.Frames(11);
  EXPECT_TRUE(s.failedPanel->ActiveSelf()) << "the failed screen follows";
  EXPECT_FALSE(s.completedPanel->ActiveSelf());
}

TEST(PlayerTriggersTest, ThePlayerOnTheBombMarkLeavesTheBombInTheWorldAndShowsTheBombButton) {
  TriggerScene s("PlantTimeBomb", "Untagged");
  rt::GameObject* bomb = s.engine.CreateObject("PlayerBomb", &s.trigger->transform());
  // An offset from the mark makes the later position check meaningful: the mark at (0, 0, 10) plus
  // 0.5 in x gives (0.5, 0, 10), which has to survive the bomb being detached.
  bomb->transform().SetLocalPosition({0.5f, 0, 0});
  bomb->SetActive(false);
  rt::CharacterController* player = s.Mover("Walker", "Player", 0);
  s.Build();
  s.Frames(1);
  ASSERT_FALSE(s.bombButton->ActiveSelf()) << "the bomb button waits for the bomb";
  s.Enter({player});

  EXPECT_TRUE(bomb->ActiveSelf()) << "the bomb is placed";
  EXPECT_EQ(bomb->transform().Parent(), nullptr) << "and no longer hangs on its mark";
  EXPECT_EQ(bomb->transform().Position(), rt::Vec3(0.5f, 0, 10)) << "it lies where the mark held it";
  EXPECT_FALSE(s.trigger->ActiveSelf());
  // ActiveSelf alone would not prove this: a bomb still parented to the switched-off mark would
  // keep its own flag on and yet be hidden.
  EXPECT_TRUE(bomb->ActiveInHierarchy()) << "the mark going does not take the bomb with it";
  EXPECT_TRUE(s.bombButton->ActiveSelf());
  EXPECT_EQ(s.messageText->text, "walk on");
  EXPECT_FALSE(s.manager->GameCompleted) << "placing the bomb is no goal by itself";
}

TEST(PlayerTriggersTest, ABombMarkWithoutItsBombOrButtonIsReportedAndStaysArmed) {
  for (bool withBomb : {false, true}) {
    SCOPED_TRACE(withBomb ? "a bomb but no bomb button" : "no bomb under the mark");
    TriggerScene s("PlantTimeBomb", "Untagged");
    if (withBomb) s.engine.CreateObject("PlayerBomb", &s.trigger->transform())->SetActive(false);
    rt::CharacterController* player = s.Mover("Walker", "Player", 0);
    // The button is cleared for both runs and handed back below when the bomb is missing, so each
    // run lacks exactly one thing and the log message can be matched to it.
    s.Build([](game::GameManager& gm) { gm.BombDisposeButton = nullptr; });
    if (!withBomb) s.manager->BombDisposeButton = s.bombButton;
    s.Frames(1);
    s.Enter({player});
    EXPECT_TRUE(s.log.Contains(withBomb ? "no BombDisposeButton" : "has no child to place"));
    EXPECT_TRUE(s.trigger->ActiveSelf());
    EXPECT_EQ(s.messageText->text, "ride");
  }
}

// A door 5 m in front of the main camera, its hinge at the door's object.
struct DoorScene {
  static constexpr float kFrame = 0.02f;  // s
  // The eye and the door's middle are both at height 1.5 with x = 0, so the door lies straight
  // ahead at the middle of the view. The other point is in the same column but lower, where the
  // view meets the ground.
  static constexpr rt::Vec2 kOnTheDoor{640, 360};
  static constexpr rt::Vec2 kOnTheGround{640, 40};

  rt::Engine engine;
  // Members are initialised in the order they are declared, so the engine has to stay above this
  // reference.
  rt::InputSystem& input = engine.Get<rt::InputSystem>();
  rt::GameObject* door = nullptr;
  game::DoorTrigger* trigger = nullptr;

  DoorScene() {
    rt::InstallStandardSystems(engine);
    rt::GameObject* eye = engine.CreateObject("Eye");
    eye->tag = "MainCamera";
    eye->transform().SetPosition({0, 1.5f, 0});
    eye->AddComponent<rt::Camera>();
    rt::GameObject* ground = engine.CreateObject("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<rt::BoxCollider>()->SetSize({40, 1, 40});
    door = engine.CreateObject("Door");
    door->transform().SetPosition({0, 1.5f, 5});
    // The box is centred on the door's object, which is also the pivot. Turning about local z, the
    // door spins in its own plane and its middle stays put, so the same screen point hits it both
    // shut and open.
    door->AddComponent<rt::BoxCollider>()->SetSize({1.2f, 2.2f, 0.1f});
    trigger = door->AddComponent<game::DoorTrigger>();
  }
  // Press and release each get a frame of their own, so the input system sees the button down in
  // one and up in the next. A tap thus takes 0.04 s of game time.
  void Tap(rt::Vec2 at) {
    input.SetPointer(at);
    input.PointerButton(0, true);
    engine.Frame(kFrame);
    input.PointerButton(0, false);
    engine.Frame(kFrame);
  }
  void Run(float seconds) { engine.RunFrames(static_cast<int>(std::lround(seconds / kFrame)), kFrame); }
  float Swing() const {  // degrees about the door's local z
    const float z = rt::EulerAngles(door->transform().LocalRotation()).z;
    // Euler angles come back as 0 to 360, so a door a hair past shut would read about 359.9.
    // Folding the upper half gives -0.1 there and lets the tests compare with 0.
    return z > 180 ? z - 360 : z;
  }
};

TEST(DoorTriggerTest, ADoorTappedTwiceSwingsOpenAndBackWhileTapsBesideItChangeNothing) {
  DoorScene s;
  s.Run(0.1f);
  s.Tap(DoorScene::kOnTheGround);
  s.Run(0.5f);
  EXPECT_FALSE(s.trigger->IsOpened()) << "a tap on the ground leaves the door shut";
  EXPECT_NEAR(s.Swing(), 0, 1e-3f);

  s.Tap(DoorScene::kOnTheDoor);
  EXPECT_TRUE(s.trigger->IsOpened());
  // Angle() is the target and changes with the tap; Swing() is where the door really is and
  // catches up over the next frames, which is why the two are checked at different times.
  EXPECT_EQ(s.trigger->Angle(), 40);
  s.Run(0.2f);
  const float early = s.Swing();
  EXPECT_GT(early, 15) << "the door starts quickly";
  EXPECT_LT(early, 35);
  s.Run(2);
  EXPECT_NEAR(s.Swing(), 40, 0.1f) << "after 2 s it stands open";

  s.Tap(DoorScene::kOnTheGround);
  s.Run(0.5f);
  EXPECT_TRUE(s.trigger->IsOpened()) << "a tap beside the open door keeps it open";
  EXPECT_NEAR(s.Swing(), 40, 0.1f);

  s.Tap(DoorScene::kOnTheDoor);
  EXPECT_FALSE(s.trigger->IsOpened());
  s.Run(2.5f);
  EXPECT_NEAR(s.Swing(), 0, 0.1f) << "the second tap swings it shut";
}

}  // namespace

// The bundled levels that use the triggers, at 0.02 s frames, played with keys or with the
// scene's player walked through his character mover.
namespace {

struct TriggerLevel : testsupport::BundledGame {
  game::GameManager* manager = nullptr;
  rt::GameObject* player = nullptr;
  rt::InputSystem& input = engine.Get<rt::InputSystem>();

  explicit TriggerLevel(int levelNumber) {
    // PlayLevel may give null. The constructor allows for that and leaves the player null too, so
    // each test must assert on the manager before using either.
    manager = PlayLevel(levelNumber);
    RunFor(0.1f);
    player = manager ? manager->Level().LevelPlayer.Get() : nullptr;  // found while it is switched off too
  }
  // Walks the player towards the object at `path` at 5 m/s until it stands there or the
  // mission has its outcome.
  void WalkTo(const std::string& path) {
    rt::GameObject* target = engine.Find(path);
    // A fatal assertion leaves just this helper, not the test that called it, and can be used here
    // because the function returns void.
    ASSERT_NE(target, nullptr) << path;
    auto* mover = player->GetComponent<rt::CharacterController>();
    ASSERT_NE(mover, nullptr) << "the player walks on a character mover";
    // The bound of 2000 steps is 40 s at 0.02 s a frame, or 200 m at 5 m/s. It ends the walk if
    // something blocks the way.
    for (int step = 0; step < 2000 && !manager->GameCompleted && !manager->GameFailed; ++step) {
      rt::Vec3 toGoal = target->transform().Position() - player->transform().Position();
      // Height is left out, so a target set above or below the player's origin can still be
      // reached. A step is 5 * 0.02 = 0.1 m, smaller than the 0.2 m arrival radius, so the walk
      // does not jump back and forth over the goal, and no near-zero vector is normalised.
      toGoal.y = 0;
      if (rt::Magnitude(toGoal) < 0.2f) break;
      mover->SimpleMove(rt::Normalized(toGoal) * 5.0f);
      engine.Frame(frame);
    }
  }
  bool Shows(const std::string& path) {
    rt::GameObject* o = engine.Find(path);
    // False both for an object that is gone and for one hidden by itself or by a parent, so
    // EXPECT_FALSE on it does not tell these apart.
    return o && o->ActiveInHierarchy();
  }
  // Holds W until the walker appears, at most `seconds`; the seconds ridden.
  float RideToTheHandOver(float seconds) {
    input.PressKey(rt::Key::W);
    float ridden = 0;
    // The walker's own active flag marks the hand-over. On a timeout the loop ends with the walker
    // still off, so the caller has to check him; the key is released either way and does not leak
    // into the walk that follows.
    for (; ridden < seconds && !player->ActiveSelf(); ridden += frame) engine.Frame(frame);
    input.ReleaseKey(rt::Key::W);
    return ridden;
  }
  void Tap(rt::Vec3 world) {
    // The pointer comes to rest over the point first, so the tap is no drag across the look pad.
    const rt::Vec3 screen = rt::Camera::Main()->WorldToScreenPoint(world);
    input.SetPointer({screen.x, screen.y});
    engine.Frame(frame);
    input.PointerButton(0, true);
    engine.Frame(frame);
    input.PointerButton(0, false);
    engine.Frame(frame);
  }
};

TEST(TriggerLevelsTest, LevelNineIsRiddenToTheBarrierThenWonOnFootBeforeThePoachers) {
  TriggerLevel run(9);
  ASSERT_NE(run.manager, nullptr);
  ASSERT_FALSE(run.player->ActiveSelf()) << "the level starts on the bike";
  ASSERT_TRUE(run.Shows("Level9/RidingCamera/RidingButtons"));
  // Held as a Ref so that the later check can tell a bike switched off from one destroyed.
  rt::Ref<rt::GameObject> bike = run.manager->Level().QuadBikePlayer;
  ASSERT_TRUE(bike);
  // Taken before the ride, while the mark is still armed; the hand-over switches it off.
  const rt::Vec3 mark = run.engine.Find("Level9/InstantiatePlayer")->transform().Position();
  const float ridden = run.RideToTheHandOver(20);
  ASSERT_TRUE(run.player->ActiveSelf()) << "after " << ridden << " s of throttle the rider is at the barrier";
  EXPECT_LT(ridden, 15);
  ASSERT_TRUE(bike) << "the bike is still there";
  EXPECT_FALSE(bike->ActiveSelf()) << "but left behind";
  EXPECT_FALSE(run.Shows("Level9/InstantiatePlayer")) << "the hand-over mark is spent";
  EXPECT_FALSE(run.manager->GameCompleted) << "getting off the bike is no goal";
  EXPECT_LT(rt::Distance(run.player->transform().Position(), mark), 3) << "the walker stands by the mark";
  EXPECT_TRUE(run.log.Contains("The barrier stops the bike")) << "the hand-over's message";
  EXPECT_FALSE(run.Shows("Level9/RidingCamera/RidingButtons")) << "the riding controls go with the riding camera";
  EXPECT_TRUE(run.Shows("UI/WalkingControls"));
  ASSERT_NE(rt::Camera::Main(), nullptr);
  EXPECT_EQ(&rt::Camera::Main()->gameObject(), run.engine.Find("CameraRig")) << "the third-person camera watches";

  // The barrier lifts for a tap and lets the walker by.
  rt::GameObject* arm = run.engine.Find("Level9/Gate/Arm");
  run.RunFor(0.5f);
  // The arm reaches 2.8 m along its local x, so 1.4 is its middle. TransformPoint gives the world
  // point, which Tap then turns into a screen position through the main camera, by now the
  // third-person one.
  run.Tap(arm->transform().TransformPoint({1.4f, 0, 0}));
  run.RunFor(2);
  EXPECT_TRUE(arm->GetComponent<game::DoorTrigger>()->IsOpened()) << "the tap met the barrier's arm";
  EXPECT_GT(arm->transform().TransformPoint({2.8f, 0, 0}).y, 2.5f) << "its far end is up";

  // W walks him on through the gap beside the barrier.
  run.input.PressKey(rt::Key::W);
  float walked = 0;
  for (; walked < 20 && !run.manager->GameCompleted; walked += run.frame) run.engine.Frame(run.frame);
  run.input.ReleaseKey(rt::Key::W);
  EXPECT_TRUE(run.manager->GameCompleted) << "after " << walked << " s on foot the walker reaches the post";
  EXPECT_FALSE(run.manager->GameFailed) << "before the poachers";
  // The outcome is logged after a delay of about 2 s, so the log is read only after that has
  // passed.
  run.RunFor(2.1f);
  EXPECT_TRUE(run.log.Contains("completed level 9"));
  EXPECT_NE(run.engine.Find("UI/CompletedPanel/NextButton"), nullptr) << "level 9 leads on to the next level";
  EXPECT_EQ(run.log.Lines("error").size(), 0u);
}

TEST(TriggerLevelsTest, LevelNineIsLostWhenThePoachersReachTheYardWhileThePlayerWaits) {
  TriggerLevel run(9);
  ASSERT_NE(run.manager, nullptr);
  // No key is pressed, so the player is still at the start and the poachers' truck alone decides
  // the outcome. The two checks place its arrival between 30 and 40 s.
  run.RunFor(30);
  ASSERT_FALSE(run.manager->GameFailed) << "after 30 s the truck is still on its way";
  run.RunFor(10);
  EXPECT_TRUE(run.manager->GameFailed) << "after 40 s the truck is in the post's yard";
  EXPECT_FALSE(run.Shows("Level9/PostYard"));
  EXPECT_TRUE(run.Shows("Level9/RangerPost")) << "the player's goal stays armed";
  run.RunFor(2.1f);
  EXPECT_TRUE(run.log.Contains("failed level 9"));
}

TEST(TriggerLevelsTest, LevelSevensBombMarkPlacesThePlayersBombWhenThePlayerWalksOnIt) {
  TriggerLevel run(7);
  ASSERT_NE(run.manager, nullptr);
  ASSERT_FALSE(run.Shows("UI/WalkingControls/BombButton"));
  run.WalkTo("Level7/PlantTimeBomb");
  run.RunFor(0.1f);
  rt::GameObject* bomb = run.engine.Find("PlayerBomb");
  ASSERT_NE(bomb, nullptr) << "the bomb lies in the world, off its mark";
  EXPECT_TRUE(bomb->ActiveInHierarchy());
  EXPECT_FALSE(run.Shows("Level7/PlantTimeBomb"));
  EXPECT_TRUE(run.Shows("UI/WalkingControls/BombButton"));
  EXPECT_TRUE(run.log.Contains("Charge set")) << "the level's second message";
  // Calls the manager directly in place of a tap on the button, as what matters here is that the
  // manager finds the bomb the mark has just placed.
  run.manager->TriggerBomb();
  run.RunFor(1);
  EXPECT_TRUE(run.Shows("UI/BombCountdown")) << "the bomb button sets the placed bomb counting";
}

// The training level: the tour shows the gazelles by the river, the hand-over brings out the
// health button and the flag, a death there fails nothing, holding the button heals the
// player, and the flag wins the level.
TEST(TriggerLevelsTest, TheTrainingLevelIsHealedByItsButtonAndWonAtItsFlag) {
  TriggerLevel run(1);
  ASSERT_NE(run.manager, nullptr);
  game::LevelDetails& record = run.manager->Level();
  ASSERT_TRUE(record.IsLevel1);
  ASSERT_TRUE(record.Health);
  EXPECT_NEAR(record.Health->fillAmount, 0.3f, 1e-6f) << "the player starts hurt";
  EXPECT_FALSE(run.Shows("UI/HealthButton"));
  EXPECT_FALSE(run.Shows("Level1/EndTrigger")) << "the flag's trigger waits for the hand-over";
  ASSERT_EQ(record.Enemies.size(), 2u);
  auto gazellesShown = [&] {
    int shown = 0;
    // An empty reference counts as not shown, so the lambda stays valid if the gazelles are
    // destroyed and not just hidden.
    for (const auto& gazelle : record.Enemies) shown += gazelle && gazelle->ActiveInHierarchy();
    return shown;
  };
  EXPECT_EQ(gazellesShown(), 0) << "the gazelles wait for the tour";

  // Looks the button up afresh on each press and follows the result unchecked, so it may be called
  // only while the button exists, as it does before the tour.
  auto proceed = [&] { run.engine.Find("UI/ProceedButton")->GetComponent<rt::Button>()->Click(); };
  run.RunFor(5);
  proceed();
  run.RunFor(1);
  EXPECT_TRUE(run.log.Contains("Press PROCEED again")) << "the first press shows the next message";
  proceed();
  run.RunFor(1);
  EXPECT_EQ(gazellesShown(), 2) << "the circling camera shows the gazelles";
  // Waits for the tour's end instead of assuming its length; 1000 frames, 20 s, is the limit, and
  // the assertion after it reports a tour that did not finish.
  for (int frames = 0; !run.Shows("CameraRig") && frames < 1000; ++frames) run.engine.Frame(run.frame);
  ASSERT_TRUE(run.Shows("CameraRig")) << "the tour hands over to the player";
  EXPECT_EQ(gazellesShown(), 0) << "and the gazelles go";
  EXPECT_FALSE(run.Shows("UI/ProceedButton"));
  EXPECT_TRUE(run.Shows("UI/HealthButton"));
  EXPECT_TRUE(run.Shows("Level1/EndTrigger"));
  EXPECT_TRUE(run.log.Contains("Hold HOLD TO HEAL"));

  auto* motor = run.player->GetComponent<rt::CharacterMotor>();
  run.player->GetComponent<rt::CharacterHealth>()->Damage(1000);
  // Long enough for a failure to come through if the death had caused one, since outcomes in these
  // missions can follow late.
  run.RunFor(4);
  EXPECT_FALSE(motor->isAlive);
  EXPECT_FALSE(run.manager->GameFailed) << "the player's death fails no training";

  rt::EventSystem& pointer = run.engine.Get<rt::EventSystem>();
  const rt::Vec2 button = run.engine.Find("UI/HealthButton")->GetComponent<rt::RectTransform>()->CanvasRect().Center();
  // The press goes to the event system at the button's centre in canvas coordinates and is kept
  // down until PointerUp, because healing needs a hold and a click would end at once.
  pointer.PointerDown(button);
  float held = 0;
  // The bar has 1 - 0.3 = 0.7 to fill at 0.1 a second, hence 7 s. The tolerance of 0.05 s allows
  // two frames of 0.02 either way, and the 10 s limit ends the hold if the button stays.
  for (; held < 10 && run.Shows("UI/HealthButton"); held += run.frame) run.engine.Frame(run.frame);
  pointer.PointerUp(button);
  EXPECT_NEAR(held, 7, 0.05f) << "from 0.3 the bar fills at 0.1 a second, and the button goes when it is full";
  EXPECT_TRUE(motor->isAlive) << "the player is healed";
  EXPECT_TRUE(run.log.Contains("Now walk to the red flag"));

  // The walk stops as soon as the mission is complete, so the player need not reach the flag
  // itself; entering its trigger is enough.
  run.WalkTo("Level1/Flag");
  EXPECT_TRUE(run.manager->GameCompleted) << "the flag's trigger wins the training";
  EXPECT_FALSE(run.manager->GameFailed);
  run.RunFor(2.1f);
  EXPECT_TRUE(run.log.Contains("completed level 1"));
  EXPECT_EQ(run.log.Lines("error").size(), 0u);
}

}  // namespace
