// The shooter framework on a small proving ground: a character walking and looking under
// scripted input, guns firing at their rate with their damage, the order of a character's
// death, and an enemy soldier that patrols, spots and shoots.

#include "platform/camera/Camera.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/input/TouchTrackPad.h"
#include "platform/shooter/CharacterHealth.h"
#include "platform/shooter/CharacterMotor.h"
#include "platform/shooter/CharacterShooter.h"
#include "platform/shooter/ResetOnDeath.h"
#include "platform/shooter/ShooterEvents.h"
#include "platform/shooter/ShooterInput.h"
#include "platform/shooter/SoldierBrain.h"
#include "platform/shooter/ThirdPersonCamera.h"
#include "platform/shooter/TouchStick.h"
#include "platform/shooter/Weapon.h"
#include "platform/shooter/WeaponInventory.h"
#include "platform/setup/PointerBridge.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// At 60 frames a second, frame numbers in the scripts turn into time directly: 60 frames are one
// second.
constexpr float kFrame = 1.0f / 60.0f;

// Flat ground, and characters made as the scenes make them.
struct Ground {
  rt::Engine engine;

  Ground() {
    // Opened here and closed by the test with EndCreation() once its characters are built and
    // linked, before it runs the first frame.
    engine.BeginCreation();
    rt::GameObject* ground = engine.CreateObject("Ground");
    // The box is 1 high and centred at -0.5, so its top is at y = 0 and a standing character has a
    // height of 0.
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<rt::BoxCollider>()->SetSize({200, 1, 200});
  }

  // A character with mover, motor and health; `shooter` adds a gun hand with one gun.
  rt::GameObject* Character(const std::string& name, rt::Vec3 at, bool shooter = false, float damage = 10, float fireRate = 4) {
    rt::GameObject* o = engine.CreateObject(name);
    o->transform().SetPosition(at);
    auto* controller = o->AddComponent<rt::CharacterController>();
    controller->radius = 0.35f;
    controller->height = 1.8f;
    // Half of the 1.8 height, which puts the object's origin at the character's feet.
    controller->center = {0, 0.9f, 0};
    o->AddComponent<rt::CharacterMotor>();
    o->AddComponent<rt::CharacterHealth>();
    if (shooter) {
      rt::GameObject* gunObject = engine.CreateObject(name + "Gun", &o->transform());
      auto* gun = gunObject->AddComponent<rt::Weapon>();
      gun->damage = damage;
      gun->fireRate = fireRate;
      o->AddComponent<rt::CharacterShooter>()->weapon = gun;
    }
    return o;
  }

  // The player: steered by input, with the third-person camera as the main camera.
  rt::GameObject* Player(rt::Vec3 at, float damage = 10, float fireRate = 4) {
    // Made with a gun hand, so the CharacterShooter fetched further down exists. The camera comes
    // after the character because its target is the character's motor.
    rt::GameObject* player = Character("Player", at, true, damage, fireRate);
    player->tag = "Player";
    player->GetComponent<rt::CharacterMotor>()->playerInput = true;
    rt::GameObject* rig = engine.CreateObject("CameraRig");
    rig->tag = "MainCamera";
    rig->AddComponent<rt::Camera>();
    camera = rig->AddComponent<rt::ThirdPersonCamera>();
    camera->target = player->GetComponent<rt::CharacterMotor>();
    // A level view to begin with. A test that wants another pitch sets it after this call, or it
    // would be overwritten.
    camera->pitch = 0;
    auto* shooter = player->GetComponent<rt::CharacterShooter>();
    shooter->playerInput = true;
    shooter->aimCamera = camera;
    return player;
  }

  void Play(const rt::InputScript& script) { engine.Get<rt::InputSystem>().Play(script); }
  // Adding 0.5 before the cut to int rounds to the nearest frame. Without it, a quotient such as
  // 209.99 for 3.5 s would lose a frame.
  void Seconds(float s) { engine.RunFrames(static_cast<int>(s / kFrame + 0.5f), kFrame); }

  // Null until Player() has run; tests that use only Character() have no camera.
  rt::ThirdPersonCamera* camera = nullptr;
};

rt::InputEvent Key(rt::Key key, bool down) { return rt::InputEvent::KeyChange(key, down); }

TEST(ShooterTest, ThePlayerWalksToAPointRelativeToTheCameraAndLandsOnTheGround) {
  Ground g;
  rt::GameObject* player = g.Player({0, 2, 0});
  g.engine.EndCreation();
  // Fall, then turn right 90 degrees with the mouse held (45 units of look), then walk 2 s
  // forwards, as a playtest file says it.
  static_assert(rt::ShooterInput::kLookDegreesPerUnit == 2.0f);
  // The axis gets its value for one frame and is let go with null in the next, so the turn of 90
  // degrees is given once. W is then down from frame 63 to 183, which is 120 frames or 2 s.
  const rt::InputScript script = rt::InputScript::Parse(R"({"events": [
    {"frame": 60, "button": 1, "down": true},
    {"frame": 61, "axis": "Mouse X", "value": 45},
    {"frame": 62, "axis": "Mouse X", "value": null},
    {"frame": 63, "key": "W", "down": true},
    {"frame": 183, "key": "W", "down": false}]})",
                                                        "walk.json");
  g.Play(script);
  // The script's first event is at frame 60, so this second is just the fall, and the checks below
  // see the player before any input moves him.
  g.Seconds(1);
  EXPECT_NEAR(player->transform().Position().y, 0, 0.05f) << "after 1 s the player should stand on the ground";
  EXPECT_NEAR(player->transform().Position().x, 0, 1e-3f) << "and not have moved sideways";
  // Runs to 270 frames in all, well past the release of W at 183, so the axis has eased out and
  // the player stands still when he is measured.
  g.Seconds(3.5f);
  const rt::Vec3 p = player->transform().Position();
  // The axis eases in and out at 3 units/s, so 2 s at 3 m/s cover a little under 6 m.
  EXPECT_NEAR(p.x, 6.0f, 0.6f) << "after turning right the player should have walked along +x";
  EXPECT_NEAR(p.z, 0, 0.05f);
  EXPECT_NEAR(p.y, 0, 0.05f);
  EXPECT_NEAR(player->GetComponent<rt::CharacterMotor>()->Yaw(), 90, 1e-3f);
  EXPECT_NEAR(rt::Angle(g.camera->transform().Forward(), rt::Vec3{1, 0, 0}), 0, 0.1f) << "the camera looks where the player faces";
}

TEST(ShooterTest, TheTouchSticksDragWalksThePlayerAndLettingGoStopsHim) {
  Ground g;
  rt::GameObject* player = g.Player({0, 0, 0});
  auto* stick = g.engine.CreateObject("Stick")->AddComponent<rt::TouchStick>();
  // With a radius of 100, the drag of 300 px below is three times a full input and has to be cut
  // to 1.
  stick->radiusPixels = 100;
  player->GetComponent<rt::CharacterMotor>()->stick = stick;
  g.engine.EndCreation();
  g.Seconds(0.5f);
  // A thumb down and dragged 300 px to the right: a full input to the right, no further.
  stick->OnPointerDown({{200, 200}});
  stick->OnDrag({{500, 200}});
  g.Seconds(1);
  // A copy, so the check after letting go compares with the place where the thumb was lifted. One
  // second at 3 m/s gives 3 m.
  const rt::Vec3 walked = player->transform().Position();
  EXPECT_NEAR(walked.x, 3.0f, 0.1f) << "a full drag walks at walking speed to the right";
  EXPECT_NEAR(walked.z, 0, 0.01f);
  stick->OnPointerUp({{500, 200}});
  g.Seconds(0.5f);
  EXPECT_NEAR(player->transform().Position().x, walked.x, 1e-4f) << "letting go stops the player at once";
}

// The walking controls as the game lays them out: the look pad under the whole screen on a
// canvas of its own below the buttons, FIRE and PROCEED buttons and the MOVE stick above it.
struct WalkingControls {
  rt::TouchTrackPad* pad = nullptr;
  rt::Button* fire = nullptr;
  int proceedClicks = 0;

  // kOpenGround lies clear of all three widgets, so a press there can reach only the pad.
  static constexpr rt::Vec2 kFire{1720, 430}, kMove{240, 210}, kProceed{1840, 910}, kOpenGround{900, 700};

  WalkingControls(Ground& g, rt::GameObject* player) {
    // The results are not kept: the two calls are there so that this engine has both systems
    // before the widgets are used.
    g.engine.Get<rt::PointerBridge>();
    g.engine.Get<rt::EventSystem>();
    rt::GameObject* ui = g.engine.CreateObject("UI");
    ui->AddComponent<rt::Canvas>();
    rt::GameObject* padObject = g.engine.CreateObject("TrackPad", &ui->transform());
    // The pad fills the screen, so with a higher order it could take the presses meant for the
    // buttons and the stick.
    padObject->AddComponent<rt::Canvas>()->sortOrder = -1;
    padObject->AddComponent<rt::RectTransform>();
    pad = padObject->AddComponent<rt::TouchTrackPad>();
    auto widget = [&](const char* name, rt::Vec2 at, rt::Vec2 size) {
      rt::GameObject* o = g.engine.CreateObject(name, &ui->transform());
      o->AddComponent<rt::RectTransform>()->Place(at, size, {0, 0});
      return o;
    };
    fire = widget("Fire", kFire, {200, 200})->AddComponent<rt::Button>();
    widget("Move", kMove, {300, 300})->AddComponent<rt::TouchStick>();
    // The subscriber captures this, so the controls must not be copied or moved while the button
    // can be clicked.
    widget("Proceed", kProceed, {160, 90})->AddComponent<rt::Button>()->clicked.Subscribe([this] { ++proceedClicks; });
    // Motor and camera both get the pad, because a drag turns the player sideways through the one
    // and pitches the view through the other.
    player->GetComponent<rt::CharacterMotor>()->trackPad = pad;
    g.camera->trackPad = pad;
  }
};

TEST(ShooterTest, TheLookPadTurnsTheViewOnlyByTheDragsThatBeginOnIt) {
  using E = rt::InputEvent;
  auto pointer = [](rt::Vec2 at) { return E::Pointer(E::Kind::PointerTo, at); };
  auto left = [](bool down) { return E::KeyChange(rt::Key::Mouse0, down); };
  auto finger = [](E::Kind kind, int id, rt::Vec2 at = {0, 0}) { return E::Finger(kind, id, at); };
  struct Step {
    int frame;
    E event;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;  // the pointer rests at (100, 100) before any of them
    float yaw, pitch;         // the turn they give (degrees; + right, + down)
    bool fireHeld = false;    // FIRE is held down at the end
    int proceedClicks = 0;
    int resetAfterFrame = 0;  // the pad is reset after this frame of the steps; 0: never
  };
  constexpr rt::Vec2 ground = WalkingControls::kOpenGround;
  const rt::Vec2 fire = WalkingControls::kFire, move = WalkingControls::kMove, proceed = WalkingControls::kProceed;
  // 0.1 look units per pixel of drag, 2 degrees per unit.
  const std::vector<Case> cases = {
      {"a tap on PROCEED far from where the pointer rested", {{10, pointer(proceed)}, {10, left(true)}, {11, left(false)}}, 0, 0,
       false, 1},
      {"a press on the pad after the pointer jumped there, held still", {{10, pointer(ground)}, {10, left(true)}}, 0, 0},
      {"a drag on the pad, 100 px right and 20 px down",
       {{10, pointer(ground)}, {10, left(true)}, {11, pointer(ground + rt::Vec2{50, 0})},
        {12, pointer(ground + rt::Vec2{100, -20})}, {13, left(false)}},
       20, 4},
      {"a drag that begins on MOVE and crosses the pad",
       {{10, pointer(move)}, {10, left(true)}, {11, pointer(move + rt::Vec2{100, 0})}, {12, pointer(ground)}, {13, left(false)}}, 0, 0},
      {"a drag that begins on FIRE", {{10, pointer(fire)}, {10, left(true)}, {11, pointer(fire - rt::Vec2{150, 40})}}, 0, 0, true},
      {"one finger held on FIRE while another drags the pad 100 px right",
       {{10, finger(E::Kind::TouchDown, 0, fire)}, {12, finger(E::Kind::TouchDown, 1, ground)},
        {13, finger(E::Kind::TouchMove, 1, ground + rt::Vec2{40, 0})}, {14, finger(E::Kind::TouchMove, 1, ground + rt::Vec2{100, 0})}},
       20, 0, true},
      {"a drag on the pad reset after its first 50 px, then pressed again and dragged 50 px",
       {{10, pointer(ground)}, {10, left(true)}, {11, pointer(ground + rt::Vec2{50, 0})}, {12, pointer(ground + rt::Vec2{150, 0})},
        {13, left(false)}, {14, left(true)}, {15, pointer(ground + rt::Vec2{200, 0})}},
       20, 0, false, 0, 11},
      {"the mouse moved 100 px with the right button held, the left button up",
       {{10, E::KeyChange(rt::Key::Mouse1, true)}, {11, pointer(rt::Vec2{200, 100})}}, 20, 0},
  };
  // A fresh ground for each case, since several cases end with a button or finger still down and
  // would disturb the next one.
  for (const Case& c : cases) {
    Ground g;
    rt::GameObject* player = g.Player({0, 0, 0});
    WalkingControls controls(g, player);
    g.engine.EndCreation();
    // The resting place is far from the widgets on purpose. The jump to PROCEED is 1740 px across,
    // which taken as a drag would turn the player by 348 degrees instead of 0.
    g.engine.Get<rt::InputSystem>().SetPointer({100, 100});
    g.Seconds(0.5f);
    auto* motor = player->GetComponent<rt::CharacterMotor>();
    // Read after the half second of settling, so that the checks measure just the turn given by
    // the steps.
    const float yaw = motor->Yaw(), pitch = g.camera->pitch;
    rt::InputScript script;
    for (const Step& s : c.steps) script.AtFrame(s.frame, s.event);
    g.Play(script);
    if (c.resetAfterFrame > 0) {
      // In the reset case, the 50 px up to frame 11 give 10 degrees. After the reset, the 100 px
      // of frame 12 give nothing although the button is still down. The new press at frame 14 and
      // its 50 px give 10 more, 20 in all.
      g.engine.RunFrames(c.resetAfterFrame, kFrame);
      controls.pad->Reset();
    }
    // Half a second is 30 frames, enough for the steps still to come, the last of which is at
    // frame 15.
    g.Seconds(0.5f);
    EXPECT_NEAR(motor->Yaw() - yaw, c.yaw, 1e-3f) << c.what << " should turn the player by " << c.yaw << " degrees";
    // Screen y grows upwards: a drag to y - 20 is 20 px down, which is 2 look units and 4 degrees
    // of added pitch.
    EXPECT_NEAR(g.camera->pitch - pitch, c.pitch, 1e-3f) << c.what << " should pitch the view by " << c.pitch << " degrees";
    // FIRE stays pressed until the pointer or finger that pressed it is lifted, even when it is
    // dragged away or another finger works the pad.
    EXPECT_EQ(controls.fire->IsPressed(), c.fireHeld) << c.what;
    EXPECT_EQ(controls.proceedClicks, c.proceedClicks) << c.what;
  }
}

TEST(ShooterTest, AGunFiresAtItsRateAndDoesItsDamage) {
  struct Case {
    float damage, fireRate;
    int shots;         // in 1 s of holding the fire key
    float healthLeft;  // of the target
  };
  // At 4 shots a second the cooldown is 15 frames, so a key held from frame 1 to 61 fires at about
  // 1, 16, 31 and 46, and 4 hits of 10 leave 60 of 100. At 2 a second, 2 hits of 25 leave 50. With
  // no damage the hits are still shown but health stays at 100.
  for (const Case& c : {Case{10, 4, 4, 60}, Case{25, 2, 2, 50}, Case{0, 4, 4, 100}}) {
    Ground g;
    g.Player({0, 0, 0}, c.damage, c.fireRate);
    g.camera->pitch = 3;  // the centre of the picture on the target's chest
    rt::GameObject* target = g.Character("Target", {0.8f, 0, 10});
    g.engine.EndCreation();
    std::vector<std::string> noises;
    rt::ShooterEvents::Current().ProjectileFired.Subscribe([&](rt::GameObject* shot) { noises.push_back("fired " + shot->name); });
    rt::ShooterEvents::Current().HitEffectShown.Subscribe([&](rt::GameObject* struck) { noises.push_back("hit " + struck->name); });
    g.Seconds(0.5f);
    rt::InputScript script;
    script.AtFrame(1, Key(rt::Key::Space, true)).AtFrame(61, Key(rt::Key::Space, false));
    g.Play(script);
    // The key is up for the second half of this time, so a gun that went on firing after the
    // release would give too many noises.
    g.Seconds(2);
    const std::string what = "a gun of damage " + std::to_string(c.damage) + " at " + std::to_string(c.fireRate) + "/s";
    // Each shot adds two lines, one when fired and one when it strikes, so 4 shots make 8.
    EXPECT_EQ(noises.size(), 2u * c.shots) << what << " fires once per cooldown and strikes the target each time";
    // Fatal on failure, because the next check reads the first two entries.
    ASSERT_GE(noises.size(), 2u) << what;
    EXPECT_EQ(noises[0] + ", " + noises[1], "fired Shot, hit Target") << "the shot is heard before the hit";
    EXPECT_FLOAT_EQ(target->GetComponent<rt::CharacterHealth>()->health, c.healthLeft) << what;
  }
}

// Records its part of a death.
class DeathRecorder : public rt::Behaviour, public rt::DeathHandler {
  RT_COMPONENT(DeathRecorder, rt::Behaviour)
 public:
  // Not owned, and used without a check, so it has to be set before the character can die.
  std::vector<std::string>* order = nullptr;
  void OnCharacterDied(rt::CharacterHealth& c) override {
    // Writes down the flag as it is while the handlers run; a 0 shows that the motor was marked
    // dead before they were called.
    order->push_back("handler alive=" + std::to_string(c.GetComponent<rt::CharacterMotor>()->isAlive));
  }
};
RT_REGISTER(DeathRecorder) {}

TEST(ShooterTest, ADeathRunsTheCharactersHandlersBeforeTheKillAndARevivalRefillsHealth) {
  Ground g;
  rt::GameObject* soldier = g.Character("Soldier", {0, 0, 0}, true);
  soldier->AddComponent<rt::SoldierBrain>();
  std::vector<std::string> order;
  soldier->AddComponent<DeathRecorder>()->order = &order;
  soldier->AddComponent<rt::ResetOnDeath>()->Delay = 1.5f;
  g.engine.EndCreation();
  rt::ShooterEvents& events = rt::ShooterEvents::Current();
  events.SoldierDied.Subscribe([&](rt::SoldierBrain* b) { order.push_back("soldier " + b->gameObject().name); });
  events.CharacterKilled.Subscribe([&](rt::GameObject* o) { order.push_back("killed " + o->name); });
  events.DeathResetDue.Subscribe([&](rt::GameObject* o) { order.push_back("reset " + o->name); });
  auto* health = soldier->GetComponent<rt::CharacterHealth>();
  auto* motor = soldier->GetComponent<rt::CharacterMotor>();

  health->Damage(60);
  EXPECT_TRUE(order.empty()) << "40 hit points left: alive";
  // This hit takes more than the 40 points left and kills. The one after it strikes a character
  // already dead and must add nothing to the list.
  health->Damage(50);
  health->Damage(50);
  EXPECT_EQ(order, (std::vector<std::string>{"soldier Soldier", "handler alive=0", "killed Soldier"}))
      << "the brain and the other handlers run as part of the death, the kill after them, and only once";
  EXPECT_FALSE(motor->isAlive);
  // These 84 frames end before the delay of 1.5 s, and the 12 frames run after the next check pass
  // it, at 1.6 s.
  g.Seconds(1.4f);
  EXPECT_EQ(order.size(), 3u) << "the reset waits its delay";
  g.Seconds(0.2f);
  EXPECT_EQ(order.back(), "reset Soldier");

  EXPECT_NEAR(rt::Angle(soldier->transform().Up(), rt::vec::kUp), 90, 0.1f) << "the dead lie on their side";
  // Setting the flag is all a revival takes. Health and posture follow while frames run, so some
  // are run before the checks.
  motor->isAlive = true;
  g.Seconds(0.1f);
  EXPECT_FLOAT_EQ(health->health, health->maxHealth) << "a revived character is back at full health";
  EXPECT_NEAR(rt::Angle(soldier->transform().Up(), rt::vec::kUp), 0, 0.1f) << "and on its feet";
  health->Damage(100);
  // The last entry before this was the reset, so the line can only come from the second death.
  EXPECT_EQ(order.back(), "killed Soldier") << "and can die again";
}

TEST(ShooterTest, ASoldierPatrolsUntilItSeesThePlayerThenTurnsAndShoots) {
  struct Case {
    const char* what;
    rt::Vec3 player;
    bool wall;   // a wall between the soldier's path and the player
    bool seen;
  };
  const Case cases[] = {
      {"in front, close", {0, 0, 15}, false, true},
      {"behind a wall", {0, 0, 15}, true, false},
      {"beyond the view distance", {0, 0, 45}, false, false},
      {"behind the soldier", {0, 0, -12}, false, false},
  };
  for (const Case& c : cases) {
    Ground g;
    rt::GameObject* player = g.Character("Player", c.player);
    player->tag = "Player";
    // With damage 6 at one shot a second, even four hits in the 3 s leave the player 76 of 100, so
    // he is hurt but still standing when sight is checked.
    rt::GameObject* soldier = g.Character("Soldier", {0, 0, 0}, true, 6, 1);
    soldier->GetComponent<rt::CharacterMotor>()->walkSpeed = 1.6f;
    auto* brain = soldier->AddComponent<rt::SoldierBrain>();
    brain->viewDistance = 35;
    for (rt::Vec3 at : {rt::Vec3{0, 0, 4}, rt::Vec3{4, 0, 4}}) {
      rt::GameObject* point = g.engine.CreateObject("Waypoint");
      point->transform().SetPosition(at);
      brain->waypoints.emplace_back(&point->transform());
    }
    if (c.wall) {
      rt::GameObject* wall = g.engine.CreateObject("Wall");
      // Stands on the ground at z = 10, between the patrol, which stays near z = 4 at most, and
      // the player at z = 15. Its 20 m width hides him from anywhere along the path.
      wall->transform().SetPosition({0, 1.5f, 10});
      wall->AddComponent<rt::BoxCollider>()->SetSize({20, 3, 0.5f});
    }
    g.engine.EndCreation();
    g.Seconds(3);
    auto* health = player->GetComponent<rt::CharacterHealth>();
    if (c.seen) {
      EXPECT_TRUE(brain->SeesTarget()) << c.what;
      // The difference in height is taken out first, so only the horizontal direction is compared.
      EXPECT_LT(rt::Angle(soldier->transform().Forward(), rt::ProjectOnPlane(c.player - soldier->transform().Position(), rt::vec::kUp)), 6.0f)
          << c.what << ": the soldier turns to face the player";
      EXPECT_LT(health->health, 100) << c.what << ": and hits him";

      // A fallen target is out of sight, and so is a new one that has fallen too.
      player->GetComponent<rt::CharacterMotor>()->isAlive = false;
      // One more frame, so that the brain looks again before SeesTarget() is read.
      g.engine.Frame(kFrame);
      EXPECT_FALSE(brain->SeesTarget()) << c.what << ": the player has fallen";
      rt::GameObject* other = g.Character("Other", c.player + rt::Vec3{1, 0, 0});
      other->GetComponent<rt::CharacterMotor>()->isAlive = false;
      brain->target = other;
      // The first player is revived so that he could be seen again. A brain that still looked at
      // him would answer true, so false must come from the new, fallen target.
      player->GetComponent<rt::CharacterMotor>()->isAlive = true;
      g.engine.Frame(kFrame);
      EXPECT_FALSE(brain->SeesTarget()) << c.what << ": the new target has fallen too";
    } else {
      EXPECT_FALSE(brain->SeesTarget()) << c.what;
      EXPECT_FLOAT_EQ(health->health, 100) << c.what;
      // At 1.6 m/s the soldier covers 4.8 m in 3 s: 4 m to the first waypoint and the rest towards
      // the second, which has the same z. That keeps z near 4.
      EXPECT_NEAR(soldier->transform().Position().z, 4, 0.9f) << c.what << ": the soldier walks its patrol";
      EXPECT_EQ(brain->NextWaypoint(), 1) << c.what << ": reached the first waypoint, heading for the second";
    }
  }
}

}  // namespace
