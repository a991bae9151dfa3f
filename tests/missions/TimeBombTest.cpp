// Time bombs and the truck on small mission scenes run with 0.2 s frames: a planted set that
// the player clears or that runs out, the player's own bomb counting down to its blast, what
// the blast throws and stops, and the truck knocking loose objects aside.

#include "missions/BlastEffect.h"
#include "missions/TimeBomb.h"
#include "missions/TimeBombSettings.h"
#include "missions/TruckController.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/driving/CarDriver.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "support/MissionScene.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using testsupport::MissionScene;

// Pairs the loaded clip with its name. Plays() counts by that same string, so a clip made here as
// "Beep" is looked up as "Beep" in the assertions.
rt::Asset<rt::AudioClip> Clip(const char* name) { return {name, rt::LoadAudioClipByName(name)}; }

// A mission scene with sound on, a walking stand-in for the player tagged "Player" and the
// makings of bombs, barrels and crates.
struct BombScene : MissionScene {
  rt::GameObject* player = nullptr;

  BombScene() {
    rt::PlayerPrefs::SetInt("SoundsOn", 1);
    controllerObject->AddComponent<rt::AudioSource>()->playOnAwake = false;
    player = engine.CreateObject("Walker");
    player->tag = "Player";
    // The walker starts 20 m behind the origin, well outside the 1 m trigger of any bomb the tests
    // place, so no bomb is touched until a test moves him.
    player->transform().SetPosition({0, 1, -20});
    player->AddComponent<rt::CharacterController>();
    rt::GameObject* ground = engine.CreateObject("Ground");
    // A slab 1 m thick centred at -0.5 puts its top at y = 0, so props centred at 0.5 and the
    // truck at 0 share one floor level. It keeps the default layer and so stays off the blast
    // layer.
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<rt::BoxCollider>()->SetSize({400, 1, 400});
  }

  // Makes a bomb with a 1 m trigger sphere for the walker to enter. The isTrigger set on the bomb
  // component is a field of its own, separate from the collider's trigger flag. The blast template
  // shows up later as a child named "Explosion(Clone)", the name the time-up test searches for.
  game::TimeBomb* Bomb(const std::string& name, rt::Vec3 at, rt::Transform* parent = nullptr) {
    rt::GameObject* o = engine.CreateObject(name, parent);
    o->transform().SetPosition(at);
    auto* volume = o->AddComponent<rt::SphereCollider>();
    volume->SetIsTrigger(true);
    volume->SetRadius(1);
    auto* bomb = o->AddComponent<game::TimeBomb>();
    bomb->isTrigger = false;
    bomb->ExplosionEffect = rt::LoadTemplate("Explosion");
    bomb->Beep1 = Clip("Beep");
    bomb->BlastSound = Clip("Blast");
    return bomb;
  }

  // A loose box on `layer`, with a body of its own when `ownBodyKg` > 0.
  rt::GameObject* Prop(const std::string& name, rt::Vec3 at, int layer, float ownBodyKg = 0) {
    rt::GameObject* o = engine.CreateObject(name);
    o->layer = layer;
    o->transform().SetPosition(at);
    o->AddComponent<rt::BoxCollider>();
    if (ownBodyKg > 0) {
      auto* body = o->AddComponent<rt::Rigidbody>();
      body->SetMass(ownBodyKg);
      // With gravity off the box's own weight does not set its body moving.
      body->SetUseGravity(false);
    }
    return o;
  }

  // A truck on the blast layer under its computer driver, driving towards +z.
  game::TruckController* Truck(rt::Vec3 at) {
    rt::GameObject* o = engine.CreateObject("Truck");
    o->layer = game::kBlastLayer;
    o->transform().SetPosition(at);
    // A kinematic body is not pushed about by forces or contacts, so the truck's motion is left to
    // its driver.
    o->AddComponent<rt::Rigidbody>()->SetIsKinematic(true);
    o->AddComponent<rt::BoxCollider>()->SetSize({2.4f, 2.6f, 6});
    auto* front = o->AddComponent<rt::BoxCollider>();
    front->SetIsTrigger(true);
    front->SetSize({2.6f, 1.6f, 1.2f});
    // The body box ends at z = 3. This trigger is 1.2 deep around 3.6, so it spans 3.0 to 4.2: it
    // begins flush with the truck's nose and meets things before the solid box does.
    front->SetCenter({0, 0, 3.6f});
    rt::GameObject* route = engine.CreateObject("Route");
    // The route is a single waypoint 400 m ahead of the truck's start, too far to be reached in
    // the few seconds these tests run. SetPosition takes world coordinates, so where the route
    // object itself stands does not matter.
    engine.CreateObject("Far", &route->transform())->transform().SetPosition(at + rt::Vec3{0, 0, 400});
    o->AddComponent<rt::CarDriver>()->route = &route->transform();
    return o->AddComponent<game::TruckController>();
  }

  // The walker goes to `where` through whatever triggers lie on the way.
  void WalkTo(rt::Vec3 where) {
    // The whole distance is covered by one Move call, and the frame after it lets the triggers
    // respond. Since the path is swept in a straight line, a test that must leave a bomb untouched
    // has to choose its order of stops so that the line misses it.
    player->GetComponent<rt::CharacterController>()->Move(where - player->transform().Position());
    Frames(1);
  }
  size_t Plays(const char* clip) { return engine.Get<rt::AudioSystem>().CountPlays(clip); }
  // Runs frames until `seconds` of game time have passed.
  void RunFor(float seconds) { Frames(static_cast<int>(std::lround(seconds / kFrame))); }
  // The count is static, not held by one set. The tests expect it to read 1 after the first bomb
  // of a fresh set, so it must not carry over from an earlier scene.
  int Disposed() { return game::TimeBombSettings::BombsDisposed(); }
};

// A set of three bombs with 40 s on its clock, on a time level, planted by the proceed button.
struct PlantedSet : BombScene {
  game::TimeBombSettings* set = nullptr;
  std::vector<game::TimeBomb*> bombs;

  PlantedSet() {
    game::LevelDetails& record = AddLevel();
    record.isTimeLevel = true;
    record.LevelTime = 90;
    // Three messages for a set that should use two: if a later bomb advanced the story as well,
    // "unused" would appear in place of "first bomb safe".
    record.Message = {"plant", "first bomb safe", "unused"};
    rt::GameObject* holder = engine.CreateObject("TimeBombObject", &levels[0].root->transform());
    set = holder->AddComponent<game::TimeBombSettings>();
    // In steps of 0.2 s the clock reads 10.1 and then 9.9, never a value close to 10.0 that float
    // rounding could push to either side.
    set->TimeLeft = 40.1f;  // the beeps then fall clear of the frames' boundaries
    set->Beep1 = Clip("Beep");
    set->BlastSound = Clip("Blast");
    for (int i = 0; i < 3; ++i) {
      // The bombs stand at x = -10, 0 and 10 on the line z = 10. Visiting them in index order
      // touches one per walk, while going straight from the first to the third would sweep through
      // the second.
      bombs.push_back(Bomb("Bomb" + std::to_string(i + 1), {-10.0f + 10.0f * i, 1, 10}, &holder->transform()));
      set->TimeBombs.emplace_back(&bombs.back()->gameObject());
    }
    // Build runs after the set, its clips and its bomb list are complete, and one frame follows.
    // By then the bombs are already hidden, which the first test asserts before pressing proceed.
    Build();
    Frames(1);
  }
  // Both accessors go through raw pointers, so they may be used while the bomb object exists. A
  // disposed bomb is merely switched off, but an exploded one is removed about 1 s after its
  // blast; the time-up test therefore looks Bomb3 up by path.
  bool Active(int bomb) { return bombs[static_cast<size_t>(bomb)]->gameObject().ActiveSelf(); }
  rt::Vec3 At(int bomb) { return bombs[static_cast<size_t>(bomb)]->transform().Position(); }
  void Proceed() {
    manager->DoProceed();
    Frames(1);
  }
};

TEST(TimeBombTest, PlantedBombsAppearOnProceedAndTouchingEachInTimeCompletesTheMission) {
  PlantedSet s;
  for (int i = 0; i < 3; ++i) ASSERT_FALSE(s.Active(i)) << "the bombs wait, hidden, for the proceed button";
  EXPECT_EQ(game::TimeBombSettings::bombsToDispose(), 3);

  s.Proceed();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(s.Active(i)) << "planted, bomb " << i + 1 << " is out";
  // The level's own 90 s give way to the set's clock: after the proceed frame both read 40.1 - 0.2
  // = 39.9.
  EXPECT_NEAR(s.manager->TimeLeft, 40.1f - MissionScene::kFrame, 1e-3f) << "the mission's clock now runs with the bombs";
  EXPECT_NEAR(s.set->TimeLeft, s.manager->TimeLeft, 1e-3f);

  s.WalkTo(s.At(0));
  EXPECT_FALSE(s.Active(0)) << "touching a bomb disposes of it";
  EXPECT_EQ(s.Disposed(), 1);
  EXPECT_EQ(s.messageText->text, "first bomb safe") << "the first bomb disposed of moves the story on";

  // Proceed() also runs a frame, so an untouched clock must come out 0.2 s lower. Had the set been
  // planted again, the clock would be back near 40 and the comparison would fail.
  const float clockBefore = s.set->TimeLeft;
  s.Proceed();
  EXPECT_FALSE(s.Active(0)) << "once a bomb is disposed of, proceed no longer plants the set";
  EXPECT_LT(s.set->TimeLeft, clockBefore) << "nor winds its clock back";

  s.WalkTo(s.At(1));
  s.WalkTo(s.At(2));
  EXPECT_EQ(s.Disposed(), 3);
  EXPECT_EQ(s.messageText->text, "first bomb safe") << "later bombs show nothing new";
  EXPECT_TRUE(s.manager->GameCompleted) << "every bomb disposed of in time";
  // GameCompleted is set at once, but the panel follows after a delay; 2.2 s is 11 frames, enough
  // for it to show.
  s.RunFor(2.2f);
  EXPECT_TRUE(s.completedPanel->ActiveSelf());
  EXPECT_EQ(s.Plays("Blast"), 0u);
}

TEST(TimeBombTest, TheCountdownBeepsOnceASecondThroughItsLastTenSeconds) {
  PlantedSet s;
  s.Proceed();
  // The proceed frame leaves 39.9 s, and 148 more frames bring the clock to 10.3. The next two
  // frames reach 10.1 and 9.9, the latter giving the first beep.
  s.RunFor(29.6f);
  ASSERT_GT(s.set->TimeLeft, 10);
  EXPECT_EQ(s.Plays("Beep"), 0u) << "no beeping with more than ten seconds left";
  s.RunFor(0.4f);
  EXPECT_EQ(s.Plays("Beep"), 1u) << "the first beep at ten seconds left";
  // Called directly instead of through Proceed(), which would run another frame and shift the
  // count. Five seconds on, the clock reads 4.9 and beeps have come at 9.9, 8.9, 7.9, 6.9, 5.9 and
  // 4.9: six, where a second sequence would have added more.
  s.manager->DoProceed();  // pressing proceed again does not start a second beeping
  s.RunFor(5);
  EXPECT_EQ(s.Plays("Beep"), 6u) << "one beep a second, from one sequence";
  s.WalkTo(s.At(0));
  // The walk took one frame, leaving 4.7 s, so 4.8 s more ends at -0.1. On the way the beeps at
  // 3.9, 2.9, 1.9 and 0.9 bring the total to ten.
  s.RunFor(4.8f);
  EXPECT_EQ(s.Plays("Beep"), 10u) << "disposing of a bomb does not stop the clock's beeping; the last comes with under a second left";
  s.RunFor(3);
  EXPECT_EQ(s.Plays("Beep"), 10u) << "the beeping ends when the time is up";
}

TEST(TimeBombTest, TimeUpBlowsTheBombsStillInPlaceWithOneBlastSoundAndFailsTheMission) {
  PlantedSet s;
  s.Proceed();
  s.WalkTo(s.At(0));
  s.WalkTo(s.At(1));
  while (s.set->TimeLeft > 0) s.Frames(1);
  ASSERT_EQ(s.Plays("Blast"), 1u) << "time up: the blast sounds once, for the set";
  const char* blast = "Level1/TimeBombObject/Bomb3/Explosion(Clone)";
  EXPECT_EQ(s.engine.Find(blast), nullptr) << "the last bomb goes off in the next frame";

  s.Frames(1);
  EXPECT_NE(s.engine.Find(blast), nullptr) << "the remaining bomb has exploded, its blast drawn at it";
  EXPECT_EQ(s.Plays("Blast"), 1u) << "the set's blast sound, not one per bomb";
  EXPECT_FALSE(s.Active(0) || s.Active(1)) << "disposed bombs stay out";
  s.RunFor(1.2f);
  EXPECT_EQ(s.engine.Find("Level1/TimeBombObject/Bomb3"), nullptr) << "the exploded bomb is gone 1 s after its blast";
  EXPECT_TRUE(s.manager->GameFailed) << "the mission's clock ran out with the bombs";
  EXPECT_FALSE(s.manager->GameCompleted);
  s.RunFor(2);
  EXPECT_TRUE(s.failedPanel->ActiveSelf());
}

// The player's bomb, waiting for the bomb button, with 15 s on its clock.
struct PlayerBombScene : BombScene {
  // A Ref, not a raw pointer, because the bomb object is removed after its blast. Exploded()
  // relies on the Ref turning false then.
  rt::Ref<game::TimeBomb> bomb;
  rt::Text* label = nullptr;

  explicit PlayerBombScene(bool autoComplete = true) {
    game::LevelDetails& record = AddLevel();
    record.isTimeLevel = true;
    // Longer than any fuse used with this scene, so the mission clock cannot run out ahead of the
    // bomb.
    record.LevelTime = 60;
    bomb = Bomb("PlayerBomb", {0, 0.5f, 0});
    bomb->isPlayerBomb = true;
    bomb->TimeToExplode = 15;
    bomb->AutoComplete = autoComplete;
    rt::GameObject* countdown = Panel("Countdown", false);
    label = countdown->AddComponent<rt::Text>();
    bomb->CountDownTimer = label;
  }
  // Kept out of the constructor so that a test can still change the fuse or radius and add props
  // and trucks before the scene is built. It runs no frame after the trigger, so the fuse is still
  // at its full value when it returns.
  void Start() {
    Build();
    Frames(1);
    bombButton->SetActive(true);
    manager->TriggerBomb();
  }
  // The bomb has blown: its blast is drawn, or it is already gone.
  bool Exploded() { return !bomb || bomb->gameObject().GetComponentInChildren<game::BlastEffect>() != nullptr; }
};

TEST(TimeBombTest, ThePlayersBombCountsDownOnScreenBeepsFromTenAndBlowsAFrameAfterZero) {
  PlayerBombScene s;
  s.bomb->TimeToExplode = 15.1f;  // the beeps then fall clear of the frames' boundaries
  s.Start();
  EXPECT_FALSE(s.label->gameObject().ActiveSelf()) << "no countdown before the bomb counts";
  s.Frames(1);
  EXPECT_TRUE(s.label->gameObject().ActiveSelf()) << "the countdown shows once the bomb counts";
  EXPECT_EQ(s.label->text, "00 : 15");
  // The first counted frame left 14.9 s, shown as 15. Another 24 frames leave 10.1, which is shown
  // as 10 yet is still too early to beep; the next frame reaches 9.9 and beeps.
  s.RunFor(4.8f);
  EXPECT_EQ(s.label->text, "00 : 10");
  EXPECT_EQ(s.Plays("Beep"), 0u);
  s.Frames(1);
  EXPECT_EQ(s.Plays("Beep"), 1u) << "beeping starts at ten seconds left";

  // About 50 frames take 9.9 s past zero. The cap of 100 ends the loop if the fuse stops running,
  // and the bomb can be read throughout because it still stands in the frame its clock passes
  // zero.
  int frames = 0;
  while (s.bomb->TimeToExplode > 0 && frames++ < 100) s.Frames(1);
  EXPECT_EQ(s.label->text, "00 : 00");
  EXPECT_FALSE(s.Exploded()) << "the frame the clock passes zero the bomb still stands";
  EXPECT_FALSE(s.manager->GameCompleted);
  s.Frames(1);
  EXPECT_TRUE(s.Exploded()) << "one frame later it blows";
  EXPECT_FALSE(s.label->gameObject().ActiveSelf()) << "and its countdown goes with the blast";
  EXPECT_EQ(s.Plays("Blast"), 1u) << "the player's bomb sounds its own blast";
  EXPECT_TRUE(s.manager->GameCompleted) << "with AutoComplete the blast completes the mission";
  EXPECT_EQ(s.Plays("Beep"), 10u) << "a beep a second, the last with under a second left";
  s.RunFor(3);
  EXPECT_EQ(s.Plays("Beep"), 10u) << "no beep after the blast";
}

TEST(TimeBombTest, TheCountdownReadsWholeMinutesAndSecondsWithTwoDigitsEach) {
  struct Case {
    float seconds;
    const char* shown;
  };
  // One string serves every case, so each call also has to replace the text left by the one
  // before.
  std::string text;
  // Rounding comes before the split into minutes: 59.6 becomes 60 and then "01 : 00", not "00 :
  // 60". Values below zero are held at zero, which -0.7 tests, as it would round to -1. 125 is 2 *
  // 60 + 5, hence "02 : 05".
  for (const Case& c : {Case{15, "00 : 15"}, Case{14.6f, "00 : 15"}, Case{7.4f, "00 : 07"}, Case{9.5f, "00 : 10"},
                        Case{0.4f, "00 : 00"}, Case{-0.2f, "00 : 00"}, Case{-0.7f, "00 : 00"}, Case{59.6f, "01 : 00"},
                        Case{125, "02 : 05"}, Case{600, "10 : 00"}}) {
    game::TimeBomb::FormatCountdown(c.seconds, text);
    EXPECT_EQ(text, c.shown) << c.seconds << " s";
  }
}

TEST(TimeBombTest, ABlastStopsTheTruckAndOnlyATruckInRangeCompletesTheMission) {
  enum Truck { kNone, kInRange, kOutOfRange };
  struct Case {
    const char* name;
    Truck truck;
    bool autoComplete;
    bool completedAtOnce;  // by the blast or the truck's next frame
    bool completedAfter1s;  // by the delayed completion of a blast that met no truck
    bool failsAfter3s;      // the time left the blast gave runs out
  };
  for (const Case& c : {Case{"truck in range", kInRange, false, true, true, false},
                        Case{"truck out of range", kOutOfRange, false, false, false, true},
                        Case{"truck out of range, AutoComplete", kOutOfRange, true, true, true, false},
                        Case{"no truck, a barrel in range", kNone, false, false, true, false}}) {
    SCOPED_TRACE(c.name);
    PlayerBombScene s(c.autoComplete);
    game::TruckController* truck = nullptr;
    // The near truck drives up the line x = 3 and is beside the bomb at the origin when it blows.
    // The other, 60 m to the side and 300 m back, is still far off after the same 4 s.
    if (c.truck != kNone) truck = s.Truck(c.truck == kInRange ? rt::Vec3{3, 0, -20} : rt::Vec3{60, 0, -300});
    if (c.truck == kNone) s.Prop("Barrel", {2, 0.5f, 0}, game::kBlastLayer);
    // Twenty frames leave 0.1 s on the fuse, so the bomb still stands after RunFor(4). Of the two
    // frames that follow, the first passes zero and the second blows it.
    s.bomb->TimeToExplode = 4.1f;
    s.Start();
    s.RunFor(4);
    ASSERT_FALSE(s.Exploded());
    if (truck) {
      ASSERT_GT(truck->GetComponent<rt::CarDriver>()->SpeedMPS(), 4) << "the truck is under way";
      EXPECT_EQ(truck->transform().Position().z > -14, c.truck == kInRange) << "it is beside the bomb, or far off";
    }
    s.Frames(2);
    ASSERT_TRUE(s.Exploded());
    EXPECT_EQ(s.manager->GameCompleted, c.completedAtOnce);
    if (truck) {
      EXPECT_FALSE(truck->GetComponent<rt::CarDriver>()->isDriving) << "any blast switches the truck's driver off";
      EXPECT_EQ(truck->IsTruckBlasted, c.truck == kInRange);
      // Read in the very frame of the blast, before the shortened clock has lost any time; a frame
      // later it would no longer be exactly 3.
      EXPECT_FLOAT_EQ(s.manager->TimeLeft, 3) << "the mission has 3 s left";
      s.RunFor(1.2f);
      EXPECT_FLOAT_EQ(truck->GetComponent<rt::CarDriver>()->SpeedMPS(), 0) << "the truck has braked to a stop";
      const rt::Vec3 stoppedAt = truck->transform().Position();
      s.RunFor(0.6f);
      EXPECT_EQ(truck->transform().Position(), stoppedAt) << "and stays stopped";
    } else {
      // Three frames, 0.6 s, fall short of the 1 s delay, and three more pass it. With a truck the
      // branch above has used 1.8 s, so the check after the branches comes later than 1 s either
      // way.
      s.RunFor(0.6f);
      EXPECT_FALSE(s.manager->GameCompleted) << "half a second after a blast with no truck, nothing yet";
      s.RunFor(0.6f);
    }
    EXPECT_EQ(s.manager->GameCompleted, c.completedAfter1s);
    // In the truck cases 4.8 s have now passed since the blast, more than the 3 s it left on the
    // clock.
    s.RunFor(3);
    EXPECT_EQ(s.manager->GameFailed, c.failsAfter3s);
  }
}

TEST(TimeBombTest, TheBlastThrowsLooseThingsOnTheBlastLayerAndLeavesTheRest) {
  PlayerBombScene s(false);
  // The fuse steps through 0.3, 0.1 and -0.1 and the bomb blows in the fourth frame, so 0.8 s
  // stops right at the blast and the velocities below are read fresh.
  s.bomb->TimeToExplode = 0.5f;
  s.bomb->Radius = 5;
  // Four props stand 3 m from the bomb, inside the radius of 5, each on its own side; the far
  // barrel is 9 m away. They differ in layer, body or trigger flag, so each outcome below has one
  // cause.
  rt::GameObject* barrel = s.Prop("Barrel", {3, 0.5f, 0}, game::kBlastLayer);
  rt::GameObject* crate = s.Prop("Crate", {-3, 0.5f, 0}, game::kBlastLayer, 40);
  rt::GameObject* rock = s.Prop("Rock", {0, 0.5f, 3}, 0);
  rt::GameObject* farBarrel = s.Prop("FarBarrel", {0, 0.5f, -9}, game::kBlastLayer);
  rt::GameObject* marker = s.Prop("Marker", {0, 0.5f, -3}, game::kBlastLayer);
  marker->GetComponent<rt::BoxCollider>()->SetIsTrigger(true);
  s.Start();
  s.RunFor(0.8f);
  ASSERT_TRUE(s.Exploded());

  auto* thrown = barrel->GetComponent<rt::Rigidbody>();
  ASSERT_NE(thrown, nullptr) << "a loose barrel on the blast layer gets a body";
  EXPECT_FLOAT_EQ(thrown->mass(), 50);
  EXPECT_GT(thrown->Velocity().x, 2) << "and flies away from the bomb";
  EXPECT_LT(crate->GetComponent<rt::Rigidbody>()->Velocity().x, 0.01f) << "a crate with a body of its own is not pushed";
  EXPECT_FLOAT_EQ(crate->GetComponent<rt::Rigidbody>()->mass(), 40);
  EXPECT_EQ(rock->GetComponent<rt::Rigidbody>(), nullptr) << "off the blast layer nothing is thrown";
  EXPECT_EQ(farBarrel->GetComponent<rt::Rigidbody>(), nullptr) << "beyond the radius nothing is thrown";
  EXPECT_FALSE(marker->GetComponent<rt::BoxCollider>()->isTrigger()) << "a trigger caught in the blast turns solid";
  s.RunFor(1);
  EXPECT_GT(rt::Distance(barrel->transform().Position(), rt::Vec3{0, 0.5f, 0}), 5) << "a second later it lies well away";
}

TEST(TimeBombTest, TheTruckKnocksAsideWhatItsNameMarksAndClearsItAway) {
  BombScene s;
  s.AddLevel();
  game::TruckController* truck = s.Truck({0, 0, 0});
  // Barrel and rock are both on layer 0, so it is the name, not the layer, that tells the truck
  // what to knock aside.
  rt::GameObject* barrel = s.Prop("TI_Barrel", {0, 0.5f, 9}, 0);
  rt::GameObject* rock = s.Prop("Rock", {0.5f, 0.5f, 16}, 0);
  s.Build();
  s.RunFor(2.4f);
  ASSERT_GT(truck->transform().Position().z, 4) << "the truck has reached the barrel";
  auto* body = barrel->GetComponent<rt::Rigidbody>();
  ASSERT_NE(body, nullptr) << "what the truck runs into gets a body";
  EXPECT_FLOAT_EQ(body->mass(), 20);
  s.RunFor(1.6f);
  EXPECT_EQ(rock->GetComponent<rt::Rigidbody>(), nullptr) << "a rock is no loose object";
  // Looked up by name because the barrel object has been removed by now and the pointer to it must
  // not be followed. In all 4 s have run, so the meeting and the 2 s after it both fit.
  EXPECT_EQ(s.engine.Find("TI_Barrel"), nullptr) << "the barrel is cleared 2 s after the truck met it";
  EXPECT_NE(s.engine.Find("Rock"), nullptr);
  EXPECT_FALSE(s.manager->GameCompleted) << "an unblasted truck completes nothing";

  // Set by hand in place of a bomb, since this scene has none; it isolates the truck's own part in
  // completing the mission.
  truck->IsTruckBlasted = true;
  s.Frames(1);
  EXPECT_TRUE(s.manager->GameCompleted) << "a blasted truck completes the mission in its next frame";
}

}  // namespace
