// The helicopter drop on a small scene run with 0.05 s frames: the flight along the
// waypoints, the hover with the drop camera, the crate falling onto the ground, the flight
// off and the hand-over to the player on foot; the rotors; and the bundled drop level.

#include "missions/CargoSling.h"
#include "menu/StoredKeys.h"
#include "missions/HeliMoveControl.h"
#include "missions/rotor.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/ui/Button.h"
#include "menu/MenuRun.h"
#include "support/BundledGame.h"
#include "support/MissionScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace {

using testsupport::MissionScene;
using rt::Vec3;

// A segment at lerpMultiplier 1 takes 20 of these frames and at 0.25 takes 80, so one frame is the
// finest step at which a stage can be timed.
constexpr float kFrame = 0.05f;  // s

// A mission whose level holds a helicopter over flat ground, carrying a crate on its hook,
// with a flight camera and a drop camera of its own; the player and its camera wait switched off.
struct DropScene {
  // Owns the engine in which the objects below are created; the raw pointers that follow are valid
  // only as long as this member lives.
  MissionScene s;
  rt::GameObject* heli = nullptr;
  game::HeliMoveControl* control = nullptr;
  rt::Camera* flightCamera = nullptr;
  rt::Camera* dropCamera = nullptr;
  rt::GameObject* crate = nullptr;
  rt::Rigidbody* crateBody = nullptr;
  std::vector<Vec3> waypoints;

  // Builds the level in full before Build starts the mission. An empty or short waypoint list is
  // allowed, and the tests use that for flights that never reach a drop.
  DropScene(std::vector<Vec3> points, float lerpMultiplier) : waypoints(std::move(points)) {
    game::LevelDetails& record = s.AddLevel();
    record.Message = {"the drop is coming", "on foot now"};
    record.ThirdPersonCam = s.CameraRig();
    rt::Transform& level = s.levels[0].root->transform();
    rt::GameObject* ground = s.engine.CreateObject("Ground", &level);
    // The box is 1 m thick and centred at -0.5, so its top lies at y = 0 and the 1 m crate comes
    // to rest with its centre at 0.5.
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<rt::BoxCollider>()->SetSize({200, 1, 200});

    heli = s.engine.CreateObject("Helicopter", &level);
    control = heli->AddComponent<game::HeliMoveControl>();
    control->lerpMultiplier = lerpMultiplier;
    for (size_t i = 0; i < waypoints.size(); ++i) {
      // Waypoints hang under the level and not under the helicopter; as its children they would
      // move along with it.
      rt::GameObject* w = s.engine.CreateObject("W" + std::to_string(i), &level);
      w->transform().SetPosition(waypoints[i]);
      control->Targets.emplace_back(&w->transform());
    }
    // With no waypoints there is no first element to read, so the helicopter stays where it was
    // created.
    if (!waypoints.empty()) heli->transform().SetPosition(waypoints[0]);
    rt::GameObject* flight = s.engine.CreateObject("FlightCamera", &heli->transform());
    flight->transform().SetLocalPosition({0, 4, -15});
    flightCamera = flight->AddComponent<rt::Camera>();
    rt::GameObject* drop = s.engine.CreateObject("DropCamera", &heli->transform());
    drop->transform().SetLocalPosition({10, -5, 10});
    dropCamera = drop->AddComponent<rt::Camera>();
    // Starts switched off, because RunDrop takes its turning on as the sign of arrival over the
    // drop point.
    drop->SetActive(false);
    rt::GameObject* hook = s.engine.CreateObject("Hook", &heli->transform());
    // Two metres below the helicopter; the flight test expects the crate at this same distance.
    hook->transform().SetLocalPosition({0, -2, 0});

    crate = s.engine.CreateObject("Crate", &level);
    crate->AddComponent<rt::BoxCollider>()->SetSize({1, 1, 1});
    crateBody = crate->AddComponent<rt::Rigidbody>();
    // A kinematic body does not fall, so the crate stays with the hook. RunDrop reads the change
    // to non-kinematic as the moment of the drop.
    crateBody->SetIsKinematic(true);
    crate->AddComponent<game::CargoSling>()->hook = &hook->transform();
    control->ObjectToDrop = crate;
    control->MainCamera = flightCamera;
    control->DropCamera = dropCamera;

    s.Build();
    // The player and its camera go off after Build, so that finding them on later proves the
    // hand-over.
    s.cameraRig->gameObject().SetActive(false);
    s.levels[0].player->SetActive(false);
  }

  void Frame() { s.engine.Frame(kFrame); }
  double Now() const { return s.engine.Time(); }
};

// Times (s of game time) at which each stage of the drop was first seen.
struct Stages {
  // An empty value means the stage was never seen, so tests must check it before reading the time.
  std::optional<double> atSecondWaypoint, dropCameraOn, dropped, leaving, handedOver;
};

// Steps the scene until the hand-over or until the game clock reaches the given time, noting the
// first frame of each stage. The limit is a point on the clock and not a duration: after 2.5 s
// already played, a limit of 20 runs 17.5 s more.
Stages RunDrop(DropScene& d, double seconds, const std::function<void()>& eachFrame = {}) {
  Stages at;
  while (d.Now() < seconds && !at.handedOver) {
    d.Frame();
    const double t = d.Now();
    // The index names the waypoint being flown to, so 2 means that W1 has been reached and 3 that
    // the helicopter has left W2.
    if (!at.atSecondWaypoint && d.control->WaypointIndex() == 2) at.atSecondWaypoint = t;
    if (!at.dropCameraOn && d.dropCamera->gameObject().ActiveSelf()) at.dropCameraOn = t;
    if (!at.dropped && !d.crateBody->isKinematic()) at.dropped = t;
    if (!at.leaving && d.control->WaypointIndex() == 3) at.leaving = t;
    if (!at.handedOver && !d.heli->ActiveSelf()) at.handedOver = t;
    // Runs after the stages are noted, and on the hand-over frame as well, so a callback has to
    // check for itself that the helicopter is still active.
    if (eachFrame) eachFrame();
  }
  return at;
}

// Entries whose text contains `text`.
size_t Mentions(const rt::LogCapture& log, std::string_view text) {
  size_t n = 0;
  // The comparison adds 1 for a matching entry, however often the text occurs inside it.
  for (const std::string& line : log.Lines()) n += line.find(text) != std::string::npos;
  return n;
}

// W2, at a height of 12, is the drop point: the hook hangs 2 m lower, so the crate is let go from
// y = 10.
const std::vector<Vec3> kFourWaypoints = {{0, 20, -40}, {20, 20, -20}, {20, 12, 0}, {60, 25, 40}};

TEST(HeliDropTest, FliesTheWaypointsInOrderHoversDropsFliesOffAndHandsOver) {
  struct Case {
    float lerpMultiplier;
  };
  // The two speeds give segments of 4 s and 1 s. The last 3 s of flight therefore end inside the
  // final segment in one case and span several rounds of it in the other.
  for (const Case c : {Case{0.25f}, Case{1.0f}}) {
    SCOPED_TRACE("lerpMultiplier " + std::to_string(c.lerpMultiplier));
    DropScene d(kFourWaypoints, c.lerpMultiplier);
    const double segment = 1.0 / c.lerpMultiplier;
    const Vec3 w0 = kFourWaypoints[0], w1 = kFourWaypoints[1], w2 = kFourWaypoints[2], w3 = kFourWaypoints[3];

    // Half-way along the first segment.
    while (d.Now() < segment / 2 - 1e-6) d.Frame();
    // The middle of W0 and W1 is (10, 20, -30), reached after 2 s at 0.25 and after 0.5 s at 1.
    EXPECT_LT(rt::Distance(d.heli->transform().Position(), (w0 + w1) * 0.5f), 0.05f)
        << "half a segment's time in, the helicopter is half-way from W0 to W1";
    EXPECT_GT(rt::Dot(d.heli->transform().Forward(), rt::Normalized(w1 - w0)), 0.99f) << "and heads for W1";
    EXPECT_NEAR(rt::Distance(d.crate->transform().Position(), d.heli->transform().Position()), 2.0f, 1e-3f)
        << "the crate hangs on the hook";
    EXPECT_TRUE(d.flightCamera->gameObject().ActiveSelf());

    Vec3 dropCameraAtLeaving{};
    std::optional<Vec3> dropCameraLater;
    // Starts true and is and-ed with each hovering frame, so a single frame of drift or turning
    // makes it false for good.
    bool hoveredStill = true;
    bool wasHovering = false;
    // The flight off, measured along the line from W2 to W3 (0 at W2, 1 at W3).
    const Vec3 off = w3 - w2;
    float along = 0, offLine = 0;
    int restarts = 0;
    Stages at = RunDrop(d, 40, [&] {
      const Vec3 p = d.heli->transform().Position();
      // From the frame after arrival the look direction is zero: it holds still, unturned.
      const bool hovering = d.dropCamera->gameObject().ActiveSelf() && d.control->WaypointIndex() == 2;
      // Needs two hovering frames in a row, because on the frame of arrival the helicopter may
      // still have the rotation it flew in with.
      if (hovering && wasHovering) {
        hoveredStill = hoveredStill && rt::Distance(p, w2) < 1e-4f &&
                       rt::Angle(d.heli->transform().Rotation(), rt::Identity()) < 0.01f;
      }
      wasHovering = hovering;
      if (d.control->WaypointIndex() == 3 && d.heli->ActiveSelf()) {
        // Projects the position on the line W2 to W3, as a fraction of its length. The distance
        // from that projected point, taken below, is how far the flight strays sideways.
        const float now = rt::Dot(p - w2, off) / rt::Dot(off, off);
        offLine = std::max(offLine, rt::Distance(p, w2 + off * now));
        // A normal frame adds at most 0.05 to the fraction, so a fall of more than 0.5 can only be
        // a jump back to W2.
        if (now < along - 0.5f) ++restarts;
        along = now;
        // The optional is still empty on the first frame after leaving, so the reference position
        // is taken once; the line below keeps updating the latest one for comparison.
        if (!dropCameraLater) dropCameraAtLeaving = d.dropCamera->transform().Position();
        dropCameraLater = d.dropCamera->transform().Position();
      }
    });
    // Stops here if a stage is missing, since the checks below read the optionals.
    ASSERT_TRUE(at.atSecondWaypoint && at.dropCameraOn && at.dropped && at.leaving && at.handedOver)
        << "every stage of the drop happens";
    // A segment ends on the first frame its progress reaches 1: up to a frame late each.
    const double frame = kFrame + 1e-6;
    EXPECT_NEAR(*at.atSecondWaypoint, segment, frame) << "W0 to W1 takes one segment time";
    // Two segments have ended by now, each up to one frame late, hence twice the tolerance. At
    // 0.25 this is about 8 s, at 1 about 2 s.
    EXPECT_NEAR(*at.dropCameraOn, 2 * segment, 2 * frame) << "the drop camera takes over on arrival at W2";
    EXPECT_NEAR(*at.dropped - *at.dropCameraOn, 2.0, frame) << "the crate falls 2 s later";
    EXPECT_NEAR(*at.leaving - *at.dropped, 2.0, frame) << "the helicopter leaves 2 s after that";
    EXPECT_NEAR(*at.handedOver - *at.leaving, 3.0, frame) << "control returns 3 s after leaving";
    EXPECT_TRUE(hoveredStill) << "while hovering it stays on W2 with the identity rotation";
    EXPECT_FALSE(d.flightCamera->gameObject().ActiveSelf()) << "the flight camera stays off after the drop";
    EXPECT_EQ(d.dropCamera->transform().Parent(), nullptr) << "the drop camera was left behind";
    ASSERT_TRUE(dropCameraLater);
    EXPECT_EQ(*dropCameraLater, dropCameraAtLeaving) << "the detached drop camera stays where it was left";

    // The crate fell 10 m onto the ground and lies still there.
    const Vec3 crateAt = d.crate->transform().Position();
    EXPECT_NEAR(crateAt.y, 0.5f, 0.05f) << "the crate lies on the ground";
    // Heights are zeroed on both sides, so only the sideways distance from W2 counts.
    EXPECT_LT(rt::Distance(Vec3{crateAt.x, 0, crateAt.z}, Vec3{w2.x, 0, w2.z}), 0.2f) << "under the drop point";
    EXPECT_LT(rt::Magnitude(d.crateBody->Velocity()), 0.05f) << "at rest";

    EXPECT_LT(offLine, 1e-3f) << "it flies off along the straight line from W2 to W3";
    // With 4 s segments, 3 s of flight reach 3 / 4 = 0.75 of the way without a restart. With 1 s
    // segments the jumps after 1 s and 2 s are counted, and the third may fall on the hand-over
    // frame, so at least two are asked for.
    if (segment > 3) {
      EXPECT_EQ(restarts, 0) << "control returns before the last segment ends";
      EXPECT_NEAR(along, 3 / segment, 0.02) << "three seconds into it";
    } else {
      EXPECT_GE(restarts, 2) << "the last segment is flown again from W2 each time it ends";
    }
    EXPECT_FALSE(d.heli->ActiveSelf()) << "the helicopter switched itself off";
    EXPECT_TRUE(d.s.levels[0].player->ActiveSelf()) << "the player on foot is back";
    EXPECT_TRUE(d.s.cameraRig->gameObject().ActiveSelf()) << "with its third-person camera";
    EXPECT_FALSE(d.dropCamera->gameObject().ActiveSelf()) << "the drop camera is off";
    EXPECT_EQ(d.s.messageText->text, "on foot now") << "the next message is shown";
  }
}

TEST(HeliDropTest, WithFewerThanThreeWaypointsItNeverDrops) {
  struct Case {
    const char* what;
    std::vector<Vec3> waypoints;
  };
  const Case cases[] = {
      {"two waypoints: the only segment again and again", {{0, 20, 0}, {10, 20, 0}}},
      {"one waypoint: no segment at all", {{0, 20, 0}}},
      {"no waypoint", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DropScene d(c.waypoints, 1.0f);
    const Vec3 start = d.heli->transform().Position();
    for (int i = 0; i < 50; ++i) d.Frame();  // 2.5 s: two and a half segments
    if (c.waypoints.size() == 2) {
      // After 2.5 s at one segment per second the third pass is half done: x = 5 between 0 and 10.
      EXPECT_LT(rt::Distance(d.heli->transform().Position(), Vec3{5, 20, 0}), 0.05f)
          << "half-way along its segment for the third time";
    } else {
      EXPECT_EQ(d.heli->transform().Position(), start) << "it stays where it is";
    }
    // Plays on to 20 s on the clock, longer than the 9 s a full drop takes at this speed, so a
    // late drop would still be caught.
    RunDrop(d, 20);
    EXPECT_TRUE(d.crateBody->isKinematic()) << "nothing is dropped";
    EXPECT_FALSE(d.dropCamera->gameObject().ActiveSelf()) << "the drop camera never takes over";
    EXPECT_TRUE(d.heli->ActiveSelf()) << "and control never returns";
    // One entry after some 400 frames shows that the message is not repeated frame by frame.
    EXPECT_EQ(Mentions(d.s.log, "at least three"), 1u) << "the scene error is reported once";
  }
}

TEST(HeliDropTest, ADropWithoutABodyStillFliesOffAndHandsOver) {
  DropScene d(kFourWaypoints, 1.0f);
  // Replaces the crate after Build but before the first frame. The dropped stage is not checked
  // here, because RunDrop watches the body of the crate that was replaced.
  d.control->ObjectToDrop = d.s.engine.CreateObject("Balloon");
  Stages at = RunDrop(d, 20);
  EXPECT_TRUE(at.leaving && at.handedOver) << "the flight goes on";
  EXPECT_EQ(Mentions(d.s.log, "without a Rigidbody"), 1u) << "the missing body is reported";
}

TEST(HeliDropTest, RotorsSpinAboutTheirOwnAxes) {
  struct Case {
    Vec3 rot;
    Vec3 axis;
    float degreesPerSecond;
  };
  // The length of Rot scales the speed: 500 degrees per second times 2 gives the 1000 of the
  // second case.
  for (const Case c : {Case{{0, 1, 0}, {0, 1, 0}, 500}, Case{{2, 0, 0}, {1, 0, 0}, 1000}}) {
    SCOPED_TRACE("Rot (" + std::to_string(c.rot.x) + ", " + std::to_string(c.rot.y) + ", " + std::to_string(c.rot.z) + ")");
    rt::Engine engine;
    rt::GameObject* body = engine.CreateObject("Body");
    body->transform().SetRotation(rt::Euler(20, 40, 0));  // a tilted carrier: the turn is about the rotor's own axes
    rt::GameObject* part = engine.CreateObject("Rotor", &body->transform());
    const rt::Quat tilt = rt::Euler(0, 0, 30);
    part->transform().SetLocalRotation(tilt);
    part->AddComponent<game::rotor>()->Rot = c.rot;  // RotSpeed keeps its initial 500 degrees/s
    engine.RunFrames(4, 0.02f);  // 0.08 s
    // In 0.08 s the turns come to 40 and 80 degrees. Multiplying on the right of the tilt turns
    // about the rotor's own axes; the other order would turn about the parent's.
    const rt::Quat expected = tilt * rt::AngleAxis(c.degreesPerSecond * 0.08f, c.axis);
    EXPECT_LT(rt::Angle(part->transform().LocalRotation(), expected), 0.05f)
        << c.degreesPerSecond << " degrees per second about the local axis";
  }
}

TEST(HeliDropTest, TheBundledDropLevelHandsTheLandedCrateToThePlayerOnFoot) {
  testsupport::BundledGame game;
  game.frame = 1.0f / 60;
  game::GameManager* gm = game.PlayLevel(8);
  ASSERT_NE(gm, nullptr);
  // Held for the null check only; after the flight the path is looked up afresh.
  rt::GameObject* heli = game.engine.Find("Level8/Helicopter");
  ASSERT_NE(heli, nullptr);
  game.RunFor(game.frame);  // the other levels go at the end of the first frame
  // Find does not return objects that are switched off, so null here and a result after the
  // hand-over together show the player being turned on.
  EXPECT_EQ(game.engine.Find("Player"), nullptr) << "the player waits off while the helicopter flies";
  EXPECT_EQ(game.engine.Find("CameraRig"), nullptr);
  const rt::Camera* seen = rt::Camera::Main();
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->gameObject().name, "FlightCamera") << "the flight is seen from the helicopter's own camera";

  game.RunFor(12);
  seen = rt::Camera::Main();
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->gameObject().name, "DropCamera") << "hovering over the drop zone, the drop camera shows the drop";
  game.RunFor(8);
  EXPECT_EQ(game.engine.Find("Level8/Helicopter"), nullptr) << "the helicopter is gone";
  EXPECT_NE(game.engine.Find("Player"), nullptr) << "the player walks";
  EXPECT_NE(game.engine.Find("CameraRig"), nullptr);
  const rt::GameObject* crate = game.engine.Find("Level8/SupplyCrate");
  ASSERT_NE(crate, nullptr);
  // The drop zone is read from the scene, so the landing check follows the level if the zone is
  // moved.
  const Vec3 dropZone = game.engine.Find("Level8/DropZone")->transform().Position();
  EXPECT_NEAR(crate->transform().Position().y, 0.55f, 0.1f) << "the crate landed";
  EXPECT_LT(rt::Distance(crate->transform().Position(), dropZone + Vec3{0, 0.55f, 0}), 1.5f) << "on the drop zone";
  EXPECT_TRUE(game.log.Contains("The crate is down")) << "the hand-over's message";

  // Set only after the hand-over, so it is the hunt that finishes the level and not the flight;
  // the 2.1 s that follow leave time for the completed panel to appear.
  gm->KilledByPlayer = 3;  // in place of the player's shots
  game.RunFor(2.1f);
  ASSERT_NE(game.engine.Find("UI/CompletedPanel"), nullptr) << "the hunt after the drop completes the level";
  EXPECT_NE(game.engine.Find("UI/CompletedPanel/NextButton"), nullptr) << "level 9 comes next";
  EXPECT_EQ(game.log.Lines("error").size(), 0u) << "the level loads and runs without errors";
}

TEST(HeliDropTest, TheMenuStartsTheDropLevelOnceItIsOpen) {
  // 7 is the last count that keeps level 8 closed and 8 the first that opens it.
  for (int unlocked : {7, 8}) {
    SCOPED_TRACE("levels open: " + std::to_string(unlocked));
    menutest::MenuRun run;
    // Stored before the menu opens, so it is already in place when the menu comes up.
    rt::PlayerPrefs::SetInt(game::keys::kLevelsUnlocked, unlocked);
    run.Open();
    run.Click("MenuRoot/MainPanel/Play");
    ASSERT_TRUE(run.Get<rt::Button>(menutest::LevelPath(8)).interactable) << "level 8 has a button that can be pressed";
    run.Click(menutest::LevelPath(8));
    // Holds for both counts: a closed level can still be selected, and only the start control
    // checked next tells the two apart.
    EXPECT_EQ(game::MainMenuManager::LevelNumber(), 8) << "pressing it selects level 8";
    EXPECT_EQ(run.StartOpen(), unlocked >= 8) << "it starts once it is open";
    EXPECT_EQ(run.log.Lines("error").size(), 0u) << "it has a description";
  }
}

}  // namespace
