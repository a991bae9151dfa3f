// The driving controller on the rig's bike: smoothing, which drive command wins, the
// steering authority at speed, the chase of a ring of targets and how the ring is put
// together. The controller is fed through its own fields (isMain off) unless a test says.

#include "DrivingSupport.h"
#include "VehicleRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace vehicletest;
using game::VehiclesInputType;
using rt::Vec3;

namespace {

using Kinds = std::vector<VehiclesInputType>;

// Drives one rig's controller step by step. `controller` and `journal` are both initialised from
// `rig`, so `rig` has to be declared first. With isMain off, the values a test writes to the
// controller's fields stay as written instead of following VehicleInput, as they do in the player
// input tests.
class ControllerTest : public testing::Test {
 protected:
  VehicleRig rig{QuadLayout(), [](VehicleRig& r) { r.controller->isMain = false; }, Driver::Controller};
  game::VehicleUserController& controller = *rig.controller;
  InputJournal journal{controller};

  // A frame of kStep runs one fixed step, so `steps` is also how often the controller runs and how
  // many announcements a held command makes.
  void Step(int steps = 1) { rig.engine.RunFrames(steps, kStep); }
};

TEST_F(ControllerTest, SteeringFollowsItsInputByAFifthPerStepAndCentresBelowATenth) {
  ASSERT_TRUE(controller.IsEnabled()) << "a controller with a vehicle stays on";
  controller.horizontal = 1;
  Step();
  EXPECT_NEAR(controller.turn(), 0.2f, 1e-6f) << "the first 0.02 s step moves turn 20 % of the way to 1";
  EXPECT_EQ(journal.Take(), Kinds{VehiclesInputType::RightSteering})
      << "0.2 already steers, announced as RightSteering";
  // The steering uses the turn already smoothed in this same step: 0.02 s × 0.2 × 60 = 0.24
  // degrees.
  EXPECT_NEAR(rig.steering->rotation, 0.02f * 0.2f * 60, 1e-5f) << "the steering turns at turn × its rate";

  Step(4);
  // The gap to 1 shrinks to 0.8 of itself per step, so five steps leave 0.8^5 = 0.328 and turn
  // stands at 0.672.
  EXPECT_NEAR(controller.turn(), 1 - std::pow(0.8f, 5), 1e-5f);
  // Drops the four announcements of this run, so that the next Take counts just the steps after
  // the release.
  journal.Take();

  // Let go: 0.672 × 0.8^n stays above 0.1 for eight more steps.
  controller.horizontal = 0;
  Step(8);
  EXPECT_EQ(journal.Take(), Kinds(8, VehiclesInputType::RightSteering)) << "still steering while |turn| > 0.1";
  const float angle = rig.steering->rotation;
  // The ninth step takes turn from 0.113 to 0.090, into the dead zone. `angle` is read right
  // before it, so the difference checked below is one step of centring: 60 × 0.5 × 0.02 = 0.6
  // degrees.
  Step();
  EXPECT_LT(controller.turn(), 0.1f);
  EXPECT_TRUE(journal.Take().empty()) << "centring the steering is not announced";
  EXPECT_NEAR(rig.steering->rotation, angle - 60 * 0.5f * 0.02f, 1e-4f) << "the steering returns at half its rate";
}

TEST_F(ControllerTest, ReleasedThrottleRunsDownAndFromTheEleventhStepTheBodySlowsDown) {
  controller.vertical = 1;
  // 0.8^100 is about 2e-10, too small for a float to resolve next to 1, so the smoothed speed
  // compares equal to 1. The first step already gives 0.2, above the dead zone, which is why all
  // hundred steps announce Gas.
  Step(100);
  EXPECT_FLOAT_EQ(controller.speed, 1) << "held throttle reaches full speed command";
  EXPECT_EQ(journal.Take(), Kinds(100, VehiclesInputType::Gas));

  controller.vertical = 0;
  // Ten steps, because 0.8^10 = 0.107 is still above the 0.1 dead zone and 0.8^11 = 0.086 is not.
  for (int step = 1; step <= 10; ++step) {
    Step();
    EXPECT_NEAR(controller.speed, std::pow(0.8f, step), 1e-5f) << "step " << step << ": 20 % less per step";
    EXPECT_EQ(journal.Take(), Kinds{VehiclesInputType::Gas}) << "step " << step << ": still throttling";
  }
  // Read after the tenth step, the last one that throttles, so that the 1 % loss below belongs to
  // the eleventh step alone.
  const float before = rig.bike->velocityMPS;
  Step();
  EXPECT_LT(controller.speed, 0.1f) << "0.8^11 is below the dead zone";
  EXPECT_TRUE(journal.Take().empty()) << "the eleventh step announces nothing";
  EXPECT_NEAR(rig.bike->velocityMPS, before * 0.99f, 1e-5f) << "and lets the commanded speed run down by 1 %";
}

TEST(DriveCommandTest, BrakesWinOverTheBoostWhichWinsOverThrottle) {
  // From 5 m/s, one 0.02 s step (acceleration 2 m/s², top speed 10 m/s).
  struct Case {
    float vertical, front, back, boost;
    // Empty when the step must announce nothing.
    std::optional<VehiclesInputType> announced;
    // Throttle is smoothed first, so full throttle gives 0.2 × 2 × 0.02 = 0.008 on top of 5.
    // Reverse gives ten times that downwards, 0.08. The boost is not smoothed: 100 × 2 × 0.02 = 4,
    // hence 9. With nothing held, 1 % of 5 is lost.
    float velocityMPS;
    const char* why;
  } cases[] = {
      {1, 1, 0, 0, VehiclesInputType::FrontBrake, 4.5f, "holding Gas and FrontBrake together brakes"},
      {0, 1, 0.5f, 0, VehiclesInputType::FrontBrake, 4.5f, "the front brake wins over the rear one"},
      {1, 0, 0.5f, 0, VehiclesInputType::BackBrake, 4.75f, "the rear brake wins over throttle"},
      {0, 0, 0.5f, 1, VehiclesInputType::BackBrake, 4.75f, "and over the boost"},
      {1, 0, 0, 1, VehiclesInputType::ForceAccelerate, 9, "a boost of 100 wins over throttle"},
      {1, 0.1f, 0.1f, 0.1f, VehiclesInputType::Gas, 5.008f, "0.1 of a brake or boost counts as none"},
      {-1, 0, 0, 0, VehiclesInputType::BackGas, 4.92f, "reverse throttle against the roll acts ten-fold"},
      {0, 0, 0, 0, std::nullopt, 4.95f, "nothing held slows down, unannounced"},
  };
  for (const Case& c : cases) {
    // A new rig per case, because the smoothed throttle carries over between steps and the
    // expected speeds assume that it starts at 0.
    VehicleRig rig(
        {}, [](VehicleRig& r) { r.controller->isMain = false; }, Driver::Controller);
    InputJournal journal(*rig.controller);
    rig.bike->velocityMPS = 5;
    rig.controller->vertical = c.vertical;
    rig.controller->frontBrake = c.front;
    rig.controller->backBrake = c.back;
    rig.controller->forceAccelerate = c.boost;
    rig.engine.Frame(kStep);
    // The whole list is compared, so a losing command that was announced as well would fail the
    // case.
    const Kinds expected = c.announced ? Kinds{*c.announced} : Kinds{};
    EXPECT_EQ(journal.Take(), expected) << c.why;
    // The speed shows that the loser had no effect either: throttle acting beside the front brake
    // would give 4.508 instead of 4.5, far outside the tolerance.
    EXPECT_NEAR(rig.bike->velocityMPS, c.velocityMPS, 1e-4f) << c.why;
  }
}

// The target is horizontal × (1 - 0.7 × speed / 10), with the speed share capped at 1. At 5 m/s
// that is 1 - 0.35 = 0.65. 15 m/s gives the same 0.3 as 10 m/s, and rolling backwards at 10 m/s
// counts like rolling forwards.
TEST(SteeringAuthorityTest, FallsLinearlyFromFullAtRestToTurnKAtTopSpeed) {
  // The first step's turn is a fifth of the target.
  struct Case {
    float speedMPS;  // along the bike's forward
    float horizontal;
    float target;
  } cases[] = {
      {0, 1, 1}, {5, 1, 0.65f}, {10, 1, 0.3f}, {15, 1, 0.3f}, {-10, 1, 0.3f}, {10, -1, -0.3f},
  };
  for (const Case& c : cases) {
    // The authority follows the body's real velocity, not the commanded velocityMPS, so the body
    // is made non-kinematic here to take the velocity set below.
    VehicleRig rig(
        NoWheels(),
        [](VehicleRig& r) {
          r.rootBody->SetIsKinematic(false);
          r.controller->isMain = false;
        },
        Driver::Controller);
    rig.controller->horizontal = c.horizontal;
    rig.rootBody->SetVelocity({0, 0, c.speedMPS});
    rig.engine.Frame(kStep);
    EXPECT_NEAR(rig.controller->turn(), 0.2f * c.target, 1e-5f)
        << "at " << c.speedMPS << " m/s (top speed 10, turnK 0.3) the steering target is " << c.target;
  }
}

// A chaser on the kinematic rig at the origin, facing +z, with three targets; the one it
// chases is placed by the test, the others lie far ahead.
class ChaseTest : public testing::Test {
 protected:
  // Refilled by each Chaser call and owned by that rig's engine, so the pointers belong to the rig
  // built last.
  std::vector<rt::GameObject*> targets;

  // Builds a rig whose target number `current` (0 to 2) stands at `currentAt` and is the one being
  // chased. The ring's order is the order in which the children are created. CurrentTarget is
  // preset because the controller would otherwise start at the first target.
  std::unique_ptr<VehicleRig> Chaser(int current, Vec3 currentAt) {
    auto rig = std::make_unique<VehicleRig>(
        QuadLayout(),
        [&](VehicleRig& r) {
          rt::GameObject* ring = r.engine.CreateObject("Ring");
          targets.clear();
          for (int i = 0; i < 3; ++i) {
            rt::GameObject* t = r.engine.CreateObject("Target" + std::to_string(i), &ring->transform());
            // The other targets stand at z = 100 to 102, outside the 10 m range, so a switch does
            // not set off a second one.
            t->transform().SetPosition(i == current ? currentAt : Vec3{0, 0, 100.0f + i});
            targets.push_back(t);
          }
          r.controller->isAI = true;
          r.controller->WayPoint = ring;
          r.controller->CurrentTarget = &targets[static_cast<size_t>(current)]->transform();
        },
        Driver::Controller);
    rig->bike->velocityMPS = 5;
    return rig;
  }
  // Compares addresses with `targets`, so it works just for the latest rig; -1 means that the
  // controller chases none of the three.
  int CurrentIndex(const VehicleRig& rig) const {
    for (size_t i = 0; i < targets.size(); ++i) {
      if (rig.controller->CurrentTarget == &targets[i]->transform()) return static_cast<int>(i);
    }
    return -1;
  }
};

// Both limits are exclusive: slowing needs a distance strictly between 5 and 10 m, switching one
// strictly below 5 m. The cases at exactly 10 and 5 m pin this down.
TEST_F(ChaseTest, SlowsDownBetweenTenAndFiveMetresAndSwitchesInsideFive) {
  // Straight ahead the throttle is 1, so the first step accelerates by 0.2 × 2 × 0.02.
  struct Case {
    int current;
    float distanceM;
    bool slows;
    int next;
    const char* why;
  } cases[] = {
      {0, 12, false, 0, "far away it only throttles"},
      {0, 10, false, 0, "at exactly 10 m it neither slows nor switches"},
      {0, 7, true, 0, "at 7 m it slows down and throttles in the same step"},
      {0, 5, false, 0, "at exactly 5 m it neither slows nor switches"},
      {0, 4, false, 1, "at 4 m it takes the next target"},
      {1, 4.99f, false, 2, "and again from the middle of the ring"},
      {2, 4, false, 0, "after the last target it returns to the first"},
  };
  for (const Case& c : cases) {
    auto rig = Chaser(c.current, {0, 0, c.distanceM});
    InputJournal journal(*rig->controller);
    rig->engine.Frame(kStep);
    EXPECT_FLOAT_EQ(rig->controller->vertical, 1) << c.why;
    EXPECT_EQ(journal.Take(), Kinds{VehiclesInputType::Gas}) << c.why;
    // At 7 m the slowdown and the throttle both act: 5 × 0.99 + 0.008 = 4.958. In the other cases
    // the throttle acts alone: 5.008.
    const float expected = (c.slows ? 5 * 0.99f : 5) + 0.2f * 2 * kStep;
    EXPECT_NEAR(rig->bike->velocityMPS, expected, 1e-5f) << c.why;
    EXPECT_EQ(CurrentIndex(*rig), c.next) << c.why;
  }
}

// The target is 20 m away, beyond the slowing range, so the 1 % loss comes from the missing
// throttle and not from closeness.
TEST_F(ChaseTest, TurnsTheWholeBikeTowardsItsTargetAndThrottlesOnlyByTheWorldZBearing) {
  auto rig = Chaser(0, {20, 0, 0});
  InputJournal journal(*rig->controller);
  rig->engine.Frame(kStep);
  EXPECT_EQ(rig->controller->vertical, 0) << "a target along world x gives no throttle";
  EXPECT_TRUE(journal.Take().empty()) << "so the chaser only slows down";
  EXPECT_NEAR(rig->bike->velocityMPS, 5 * 0.99f, 1e-5f);
  EXPECT_EQ(rig->controller->dir, Vec3(1, 0, 0));
  EXPECT_NEAR(rt::Angle(rig->root->transform().Rotation(), rt::Identity()), 90 * 0.02f, 1e-3f)
      << "the bike turns 2 % of the way (the step's share) towards the target";
  EXPECT_EQ(rig->controller->turn(), 0) << "without steering its wheels";

  // Behind and to the side, the throttle is the size of the z bearing: it never reverses.
  auto behind = Chaser(0, {30, 0, -40});
  behind->engine.Frame(kStep);
  // The offset (30, 0, -40) is 50 m long, so the z bearing is -40 / 50 = -0.8 and its size 0.8.
  EXPECT_NEAR(behind->controller->vertical, 0.8f, 1e-6f);

  // The player's brakes hold the chasers too.
  auto braked = Chaser(0, {0, 0, 30});
  // Set after the rig is built, since a new engine starts with the player's input at rest.
  game::VehicleInput::frontBrake() = 1;
  InputJournal brakes(*braked->controller);
  braked->engine.Frame(kStep);
  EXPECT_EQ(brakes.Take(), Kinds{VehiclesInputType::FrontBrake}) << "while the player holds the front brake";
}

TEST(ChaseTargetsTest, TheRingIsTheListThenTheWayPointsChildrenWithoutRepeatsOrGaps) {
  rt::GameObject *a = nullptr, *b = nullptr, *c = nullptr;
  // `a`, `b` and `c` are overwritten by each build, so a rig's targets have to be compared before
  // the next one is built.
  auto build = [&](bool isAI, bool presetCurrent) {
    return std::make_unique<VehicleRig>(
        NoWheels(),
        [&, isAI, presetCurrent](VehicleRig& r) {
          rt::GameObject* ring = r.engine.CreateObject("Ring");
          a = r.engine.CreateObject("A", &ring->transform());
          b = r.engine.CreateObject("B", &ring->transform());
          c = r.engine.CreateObject("C", &ring->transform());
          r.controller->isAI = isAI;
          r.controller->WayPoint = ring;
          // A gap and a repeat in the list, while C is missing from it: {B, gap, A, B} followed by
          // the children A, B, C leaves B, A, C.
          r.controller->TargetsForAI = {&b->transform(), nullptr, &a->transform(), &b->transform()};
          // C comes last in the finished ring, so keeping it cannot be confused with starting at
          // the first target.
          if (presetCurrent) r.controller->CurrentTarget = &c->transform();
        },
        Driver::Controller);
  };
  auto names = [](const game::VehicleUserController& controller) {
    std::vector<std::string> out;
    for (const auto& t : controller.TargetsForAI) out.push_back(t ? t->Name() : "missing");
    return out;
  };
  auto chaser = build(true, false);
  EXPECT_EQ(names(*chaser->controller), (std::vector<std::string>{"B", "A", "C"}))
      << "the scene's list first, then the way point's children; first occurrences kept, gaps dropped";
  EXPECT_EQ(chaser->controller->CurrentTarget, &b->transform()) << "the chase starts at the first target";

  auto preset = build(true, true);
  EXPECT_EQ(preset->controller->CurrentTarget, &c->transform()) << "a target set in the scene is kept";

  auto rider = build(false, false);
  EXPECT_EQ(names(*rider->controller), (std::vector<std::string>{"B", "missing", "A", "B"}))
      << "a player's bike leaves its list alone";
  EXPECT_EQ(rider->controller->CurrentTarget, nullptr);
}

TEST(ControllerCreationTest, WithoutAVehicleItSwitchesItselfOffAndItsBrakeListenersGoWithIt) {
  VehicleRig rig(
      {}, [](VehicleRig& r) { r.controller->vehicle = nullptr; }, Driver::Controller);
  EXPECT_FALSE(rig.controller->IsEnabled()) << "a controller without a vehicle is off after creation";
  EXPECT_EQ(game::VehicleInput::StartBreak().Count(), 1u) << "but it listens to the brake buttons";
  EXPECT_EQ(game::VehicleInput::EndBreak().Count(), 1u);
  // The counts are read after one more frame, by which time the destruction has been carried out.
  // The controller is already disabled here, so its listeners must go with its destruction and not
  // with its switching off.
  rig.engine.Destroy(rig.controller);
  rig.engine.Frame(kStep);
  EXPECT_EQ(game::VehicleInput::StartBreak().Count(), 0u) << "destroying it removes both subscriptions";
  EXPECT_EQ(game::VehicleInput::EndBreak().Count(), 0u);
}

}  // namespace
