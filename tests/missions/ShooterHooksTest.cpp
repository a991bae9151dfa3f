// The mission's hooks in the shooter framework: an enemy soldier's death event, the kill
// count of dying characters, the player's death failing the mission, and a shot in the
// bundled hunting level.

#include "animals/CustomAI.h"
#include "menu/WeaponHandler.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/services/MiniMapMarker.h"
#include "platform/shooter/CharacterHealth.h"
#include "platform/shooter/CharacterShooter.h"
#include "platform/shooter/ResetOnDeath.h"
#include "platform/shooter/SoldierBrain.h"
#include "support/BundledGame.h"
#include "support/MissionScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// An enemy soldier of the running level: a character with health, a gun and a brain.
rt::GameObject* AddSoldier(testsupport::MissionScene& scene, rt::Transform* parent, const std::string& name, rt::Vec3 at) {
  rt::GameObject* soldier = scene.engine.CreateObject(name, parent);
  // The kill count goes by this tag: a soldier tagged otherwise dies without being counted.
  soldier->tag = "Enemy";
  soldier->transform().SetPosition(at);
  soldier->AddComponent<rt::CharacterMotor>();
  // Low enough for the single blow of 80 in the death event test to kill.
  soldier->AddComponent<rt::CharacterHealth>()->health = 50;
  rt::GameObject* rifle = scene.engine.CreateObject(name + "Rifle", &soldier->transform());
  auto* gun = rifle->AddComponent<rt::Weapon>();
  // 25 points a shot at one shot a second: the player falls to the fourth shot, which the timing
  // in the second test is built on.
  gun->damage = 25;
  gun->fireRate = 1;
  soldier->AddComponent<rt::CharacterShooter>()->weapon = gun;
  soldier->AddComponent<rt::SoldierBrain>();
  soldier->AddComponent<rt::MiniMapMarker>();
  return soldier;
}

TEST(ShooterHooksTest, ASoldiersDeathRunsTheDeathEventBeforeTheKillIsCounted) {
  struct Case {
    const char* what;
    int levelNumber;  // the training level is the first
    bool useDeathEvent, fleeObject;
    std::string tag;
    int numbersToKill, killedBefore;
    bool fleeShown, goalsShown, cutScene;
    int killedAfter;
    std::vector<std::string> lines;  // debug lines, in order
  };
  // The first step activates the object to flee to and needs one to be set; the second activates
  // the further goals when this death reaches the number to kill. With 2 of 3 killed before, one
  // death takes both steps. The cut-scene camera comes with the first step on the second level but
  // not on the third. The last case shows that the second step looks ahead: the goals open at 4 of
  // 5 although the untagged soldier leaves the count at 4.
  const std::vector<Case> cases = {
      {"the death that reaches the goal, no object to activate", 2, true, false, "Enemy", 5, 4, false, true, false, 5,
       {"Guard====== death event called 2", "Enemy Killed"}},
      {"an early death with an object to activate", 2, true, true, "Enemy", 5, 0, true, false, true, 1,
       {"Guard====== death event called", "Enemy Killed"}},
      {"both steps on one death", 2, true, true, "Enemy", 3, 2, true, true, true, 3,
       {"Guard====== death event called", "Guard====== death event called 2", "Enemy Killed"}},
      {"an early death with an object to activate after the second level: the player keeps his camera", 3, true, true,
       "Enemy", 5, 0, true, false, false, 1, {"Guard====== death event called", "Enemy Killed"}},
      {"the training level", 1, true, true, "Enemy", 5, 4, false, false, false, 5, {"Enemy Killed"}},
      {"a soldier without the death event", 2, false, true, "Enemy", 5, 4, false, false, false, 5, {"Enemy Killed"}},
      {"a soldier not tagged as an enemy", 2, true, false, "Guard", 5, 4, false, true, false, 4,
       {"Guard====== death event called 2"}},
  };
  for (const Case& c : cases) {
    testsupport::MissionScene scene;
    // Filler levels come first, so that the level under test is the last one added and its place
    // in the list matches the number given to the controller below.
    for (int i = 1; i < c.levelNumber; ++i) scene.AddLevel();
    game::LevelDetails& record = scene.AddLevel();
    rt::Transform* root = &scene.levels.back().root->transform();
    rt::GameObject* soldier = AddSoldier(scene, root, "Guard", {0, 0, 20});
    soldier->tag = c.tag;
    rt::GameObject* flee = scene.engine.CreateObject("FleeTarget", root);
    // The object to flee to, the goal and the cut-scene camera start inactive, so finding one
    // active at the end proves that the death event switched it on.
    flee->SetActive(false);
    rt::GameObject* goal = scene.engine.CreateObject("ExtraGoal", root);
    goal->SetActive(false);
    rt::GameObject* cutSceneCam = scene.engine.CreateObject("CutSceneCam", root);
    cutSceneCam->SetActive(false);
    record.CutSceneCam = cutSceneCam->AddComponent<rt::Camera>();
    record.ThirdPersonCam = scene.CameraRig();
    record.GamePlayPanel = scene.walkingControls;
    record.IsLevel1 = c.levelNumber == 1;
    record.isKillsLevel = true;
    record.NumbersToKill = c.numbersToKill;
    record.AdditionalObjectsToActivate = {goal};
    // Enough texts for the case that takes both steps, which moves on by two messages in one
    // death.
    record.Message = {"first", "second", "third", "fourth"};
    auto* brain = soldier->GetComponent<rt::SoldierBrain>();
    brain->useDeathEvent = c.useDeathEvent;
    if (c.fleeObject) brain->EnemyToFleeActivate = flee;
    game::GameManager& gm = scene.Build([&](game::GameManager& manager) {
      // The level is chosen through the controller's test fields and not through the menu's level
      // number, which the other tests here set.
      manager.TestMode = true;
      manager.TestLevelNumber = c.levelNumber;
    });
    scene.Frames(1);
    // The earlier kills are set only after the first frame, once the level has started, so that
    // starting it cannot overwrite them.
    gm.KilledByPlayer = c.killedBefore;
    const int messageBefore = gm.MessageToDisplay;
    // The training level starts with its third-person camera and controls off.
    const bool cameraBefore = scene.cameraRig->gameObject().ActiveSelf();
    const bool controlsBefore = scene.walkingControls->ActiveSelf();

    // 80 points against a health of 50 kill at once. No frame runs before the checks, so the death
    // event, the count and the switching of cameras all have to happen inside this call.
    soldier->GetComponent<rt::CharacterHealth>()->Damage(80);
    std::vector<std::string> lines;
    for (const std::string& line : scene.log.Lines()) {
      // The lines keep the order of the log, so comparing the lists also checks that the death
      // event runs before the kill is counted. Other messages are left out and may change freely.
      if (line.find("death event") != std::string::npos || line == "Enemy Killed") lines.push_back(line);
    }
    EXPECT_EQ(lines, c.lines) << c.what;
    EXPECT_EQ(gm.KilledByPlayer, c.killedAfter) << c.what;
    EXPECT_EQ(flee->ActiveSelf(), c.fleeShown) << c.what;
    EXPECT_EQ(goal->ActiveSelf(), c.goalsShown) << c.what;
    EXPECT_EQ(cutSceneCam->ActiveSelf(), c.cutScene) << c.what << ": the cut-scene camera takes over";
    // The rig stays as it was unless the cut-scene camera takes over. Using the earlier state
    // covers the training level, where the rig is off from the start and has to stay off.
    EXPECT_EQ(scene.cameraRig->gameObject().ActiveSelf(), cameraBefore && !c.cutScene) << c.what;
    EXPECT_EQ(scene.walkingControls->ActiveSelf(), controlsBefore && !c.cutScene) << c.what << ": the player's controls go with it";
    const int shown = static_cast<int>(c.fleeShown) + static_cast<int>(c.goalsShown);
    EXPECT_EQ(gm.MessageToDisplay, messageBefore + shown) << c.what << ": one message per step taken";
    EXPECT_FALSE(soldier->GetComponent<rt::MiniMapMarker>()->active) << c.what << ": a dead soldier leaves the mini-map";
  }
}

TEST(ShooterHooksTest, ASoldierKillingThePlayerFailsTheMissionDelayAndTwoSecondsLaterButNotOnTheTrainingLevel) {
  constexpr float kFrame = 0.02f;
  constexpr float kDelay = 1.5f;
  for (bool training : {false, true}) {
    testsupport::MissionScene scene;
    game::LevelDetails& record = scene.AddLevel();
    record.IsLevel1 = training;
    rt::GameObject* player = scene.levels[0].player;
    player->tag = "Player";
    auto* body = player->AddComponent<rt::CapsuleCollider>();
    body->SetCenter({0, 0.9f, 0});
    player->AddComponent<rt::CharacterHealth>();
    player->AddComponent<rt::ResetOnDeath>()->Delay = kDelay;
    rt::GameObject* soldier = AddSoldier(scene, &scene.levels[0].root->transform(), "Guard", {0, 0, 12});
    soldier->transform().SetRotation(rt::Euler(0, 180, 0));  // facing the player
    game::GameManager& gm = scene.Build();
    const std::string level = training ? "on the training level" : "on a mission";

    // Four hits of 25 at one a second, after the soldier's reaction time.
    auto* motor = player->GetComponent<rt::CharacterMotor>();
    int frames = 0;
    // The limit of 600 frames, 12 s at 0.02 s each, ends the loop even if the soldier never fires,
    // and the assertion after it then reports this.
    while (motor->isAlive && frames < 600) {
      scene.engine.Frame(kFrame);
      ++frames;
    }
    ASSERT_FALSE(motor->isAlive) << level << ": the soldier should have shot the player dead within 12 s";
    // The first shot falls after 0.8 s and three more follow a second apart, which gives 3.8 s.
    // The tolerance of 0.1 s accepts 185 to 195 frames.
    EXPECT_NEAR(frames * kFrame, 0.8f + 3.0f, 0.1f) << level << ": four shots, the first after the reaction time";
    // From here the times count from the player's death. These frames lead to about 1.4 s, just
    // short of the delay of 1.5 s, and the next 0.2 s step over it to about 1.6 s.
    scene.engine.RunFrames(static_cast<int>((kDelay - 0.1f) / kFrame), kFrame);
    EXPECT_FALSE(gm.GameFailed) << level << ": nothing fails before the reset's delay";
    scene.engine.RunFrames(static_cast<int>(0.2f / kFrame), kFrame);
    EXPECT_EQ(gm.GameFailed, !training) << level;
    EXPECT_FALSE(soldier->GetComponent<rt::SoldierBrain>()->SeesTarget()) << level << ": a dead player is not a target";
    // The failure falls at 1.5 s and the failed screen is due 2 s later, at 3.5 s. These frames
    // lead to about 3.4 s, where the screen must still be shut, and the last 0.3 s to about 3.7 s,
    // where it must be open.
    scene.engine.RunFrames(static_cast<int>(1.8f / kFrame), kFrame);
    EXPECT_FALSE(scene.failedPanel->ActiveSelf()) << level << ": the failed screen waits 2 s after the failure";
    scene.engine.RunFrames(static_cast<int>(0.3f / kFrame), kFrame);
    EXPECT_EQ(scene.failedPanel->ActiveSelf(), !training) << level;
    EXPECT_EQ(scene.log.Contains("failed level 1"), !training) << level;
  }
}

// The bundled soldier level: the radio man's fall brings out the second wave while the
// player keeps his own camera and controls.
TEST(ShooterHooksTest, TheRadioMansDeathEventOnTheSoldierLevelKeepsThePlayersCamera) {
  testsupport::BundledGame game;
  ASSERT_NE(game.PlayLevel(11), nullptr);
  game.RunFor(0.5f);
  rt::GameObject* rig = game.engine.Find("CameraRig");
  rt::GameObject* radioMan = game.engine.Find("Level11/Wave1/RadioMan");
  ASSERT_NE(rig, nullptr);
  ASSERT_NE(radioMan, nullptr);
  EXPECT_EQ(rt::Camera::Main(), rig->GetComponent<rt::Camera>()) << "the level is played under the third-person camera";

  // Far more damage than needed, so that the test does not depend on the health the level gives
  // this man.
  radioMan->GetComponent<rt::CharacterHealth>()->Damage(1000);
  game.RunFor(0.5f);
  // Find returns active objects only, so getting the second wave back at all means that it has
  // been switched on.
  EXPECT_NE(game.engine.Find("Level11/Wave2"), nullptr) << "the riflemen come out";
  EXPECT_TRUE(rig->ActiveInHierarchy()) << "and the player's camera stays on";
  EXPECT_EQ(rt::Camera::Main(), rig->GetComponent<rt::Camera>());
  EXPECT_NE(game.engine.Find("UI/WalkingControls"), nullptr) << "with his controls";
}

// The bundled hunting level with a primary gun chosen in the shop and a fresh install.
TEST(ShooterHooksTest, ThePrimaryGunShootsAGazelleDeadAndTheShotSendsTheHerdFleeing) {
  testsupport::BundledGame game;
  // Both gun choices are process-wide values and are set before PlayLevel, so that the player
  // starts the level with them.
  game::WeaponHandler::PrimaryGun() = 3;
  game::WeaponHandler::SecondaryGun() = 5;
  game::GameManager* gm = game.PlayLevel(2);
  ASSERT_NE(gm, nullptr);
  game.RunFor(0.5f);
  rt::GameObject* player = game.engine.Find("Player");
  rt::GameObject* target = game.engine.Find("Gazelle2");
  ASSERT_NE(player, nullptr);
  ASSERT_NE(target, nullptr) << "the level's gazelles stand on their own";
  auto* shooter = player->GetComponent<rt::CharacterShooter>();
  ASSERT_EQ(shooter->CurrentWeapon()->weaponNumber, 3) << "the primary gun is in the hands";
  EXPECT_FLOAT_EQ(shooter->CurrentWeapon()->damage, 33) << "an unupgraded gun does the starting damage";

  // Past the opening cut-scene: the view the player aims with is on. Aim its centre at the
  // gazelle's flank; the camera settles in a frame.
  auto* motor = player->GetComponent<rt::CharacterMotor>();
  auto* camera = shooter->aimCamera.Get();
  camera->gameObject().SetActive(true);
  // Turning the player also moves the camera that follows him, so a single calculation would aim
  // from an outdated position. Each pass aims again from where the camera stands after the
  // previous frame, and the error shrinks from pass to pass.
  for (int pass = 0; pass < 4; ++pass) {
    const rt::Vec3 to = target->transform().Position() + rt::Vec3{0, 0.8f, 0} - camera->transform().Position();
    // A yaw of 0 looks along z and grows towards x, hence x as the first argument: a target
    // equally far along both axes gives 45 degrees.
    motor->SetYaw(std::atan2(to.x, to.z) * rt::kRad2Deg);
    // The y of the unit vector is the sine of the angle above the horizon, and a negative pitch
    // looks up. A y of 0.5 therefore gives -30 degrees.
    camera->pitch = -std::asin(rt::Normalized(to).y) * rt::kRad2Deg;
    game.engine.Frame(game.frame);
  }
  std::vector<game::CustomAI*> others;
  for (const char* name : {"Gazelle1", "Gazelle3"}) {
    auto* other = game.engine.Find(name)->GetComponent<game::CustomAI>();
    // Checked before the shot, so that the fleeing seen afterwards can be put down to the shot and
    // not to the player's approach.
    EXPECT_FALSE(other->isFleeing) << name << " grazes or wanders before the shot";
    others.push_back(other);
  }
  // The key is down for exactly one frame, which gives the single shot counted below.
  game.engine.Get<rt::InputSystem>().PressKey(rt::Key::Space);
  game.engine.Frame(game.frame);
  game.engine.Get<rt::InputSystem>().ReleaseKey(rt::Key::Space);
  // A short run after the shot gives the other animals time to react, while the gun has no key
  // held to fire again.
  game.RunFor(0.1f);

  EXPECT_EQ(shooter->ShotsFired(), 1);
  EXPECT_TRUE(target->GetComponent<game::CustomAI>()->isDead) << "one shot of 33 takes a gazelle of 30";
  EXPECT_EQ(gm->KilledByPlayer, 1);
  for (game::CustomAI* other : others) {
    EXPECT_TRUE(other->isFleeing) << other->gameObject().name << " heard the shot and flees";
    EXPECT_FALSE(other->isDead);
  }
}

}  // namespace
