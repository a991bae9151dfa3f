// The animal behaviour on small hunting grounds run with 1/20 s frames: markers, level
// membership, wandering on the navigation mesh, hearing, running to one target, speed by
// animation tag, death and the hits that cause it.

#include "AnimalScene.h"

#include "platform/anim/AnimatorController.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/shooter/HitRouting.h"
#include "support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace {

using animaltest::AnimalScene;
using animaltest::AgentOf;
using animaltest::AnimatorOf;
using game::CustomAI;
using rt::Vec3;
using State = CustomAI::AnimalState;

// Sets all three flags, since one left set beside idle would derive State::Default instead of
// IdleGrazing. It fits the `configure` parameter of Gazelle, so tests pass it directly or call it
// before setting further fields.
void Idle(CustomAI& ai) {
  ai.isIdle = true;
  ai.isWandering = false;
  ai.isFleeing = false;
}

TEST(CustomAITest, MarkersArePlacedOneAFrameOnTheTerrainSurfaceAndNamedByTheirCount) {
  AnimalScene s;
  CustomAI* ai = s.Gazelle({0, 0, 0}, nullptr, [](CustomAI& a) {
    Idle(a);
    a.numberOfObjects = 3;
    // 100 s is 2000 frames, so the heading sequence makes only its first choice during this test
    // and TargetDestination is not moved on by a later one.
    a.directionChangeInterval = 100;
  });
  s.Step();
  ASSERT_EQ(ai->TargetsForAI.size(), 1u) << "frame 1: the first marker";
  EXPECT_EQ(ai->TargetsForAI[0]->gameObject().name, "Target1");
  EXPECT_FALSE(ai->HeadingStarted()) << "the list was empty when the heading step looked";
  EXPECT_FALSE(ai->TargetDestination);
  s.Step();
  ASSERT_EQ(ai->TargetsForAI.size(), 2u);
  EXPECT_EQ(ai->TargetsForAI[1]->gameObject().name, "Target2");
  EXPECT_TRUE(ai->HeadingStarted()) << "frame 2: the first frame with a marker starts the heading sequence";
  EXPECT_EQ(ai->TargetDestination.Get(), ai->TargetsForAI[0].Get()) << "whose first choice is made at once";
  // Two frames rather than one: frame 3 places the third marker and frame 4 shows that no fourth
  // follows.
  s.Step(2);
  ASSERT_EQ(ai->TargetsForAI.size(), 3u) << "three markers, then no more";
  EXPECT_EQ(ai->TargetsForAI[2]->gameObject().name, "Target3");
  EXPECT_EQ(ai->GetNumberOfPlacedObjects(), 3);

  EXPECT_EQ(ai->TerrainPosX(), -30);
  EXPECT_EQ(ai->TerrainWidth(), 60);
  for (const auto& marker : ai->TargetsForAI) {
    const Vec3 p = marker->Position();
    EXPECT_EQ(p.x, std::floor(p.x)) << "whole metres";
    EXPECT_EQ(p.z, std::floor(p.z));
    // The range is half open, from the terrain's corner at -30 up to but not including -30 + 60 =
    // 30, on both axes.
    EXPECT_GE(p.x, -30);
    EXPECT_LT(p.x, 30);
    EXPECT_GE(p.z, -30);
    EXPECT_LT(p.z, 30);
    // An exact comparison, so the marker's height must come from the same sampling at the marker's
    // own x and z; any added offset would fail.
    EXPECT_EQ(p.y, s.terrain->SampleHeight(p)) << "on the terrain surface";
    EXPECT_EQ(marker->Parent(), nullptr);
    EXPECT_EQ(marker->Rotation(), rt::Identity());
  }

  // A repeated entry is dropped and not replaced; a destroyed marker is replaced at once,
  // named after the count left plus one.
  ai->TargetsForAI.push_back(ai->TargetsForAI[1]);
  // The list goes in with four entries, the last a copy of the second, and one frame brings it
  // back to three. That meets numberOfObjects, so no new marker is due.
  s.Step();
  EXPECT_EQ(ai->TargetsForAI.size(), 3u);
  // These are kept as references rather than indices because dropping the first entry moves both
  // one place forward.
  rt::Ref<rt::Transform> second = ai->TargetsForAI[1], third = ai->TargetsForAI[2];
  s.engine.Destroy(&ai->TargetsForAI[0]->gameObject());
  // The destroyed entry still counts in the list during this frame. Only the next frame finds it
  // empty, drops it and sees that two of three markers are left.
  s.Step();
  EXPECT_FALSE(ai->TargetsForAI[0]) << "destroyed at the end of the frame";
  s.Step();
  ASSERT_EQ(ai->TargetsForAI.size(), 3u) << "dropped and replaced in the same frame";
  EXPECT_EQ(ai->TargetsForAI[0], second) << "the list keeps its order";
  EXPECT_EQ(ai->TargetsForAI[1], third);
  EXPECT_EQ(ai->TargetsForAI[2]->gameObject().name, "Target3");
  // The marker placed third is still alive and already has this name, so names do not identify
  // markers. The callback returns true to keep the walk going past the first match.
  int named3 = 0;
  s.engine.ForEachObject([&](rt::GameObject& o) {
    named3 += o.name == "Target3";
    return true;
  });
  EXPECT_EQ(named3, 2) << "two markers share the name";
}

TEST(CustomAITest, TheParentsDigitsNameTheLevelAndOnlyTheRunningLevelsAnimalsLeaveTheirContainer) {
  struct Case {
    const char* parent;  // nullptr: top level from the start
    int levels, running;
    int levelNumber;
    bool detached;
  };
  // Each numbered container runs once with its level active and once without. "Animals_L12" needs
  // both digits read as one number: the first alone would give 1, the last alone 2. A name without
  // digits, or no parent, gives level 0 and no detaching.
  for (const Case& c : {Case{"Level3", 3, 3, 3, true}, Case{"Level3", 3, 2, 3, false},
                        Case{"Animals_L12", 12, 12, 12, true}, Case{"Animals_L12", 12, 11, 12, false},
                        Case{"Herd", 1, 1, 0, false}, Case{nullptr, 1, 1, 0, false}}) {
    AnimalScene s(c.levels, c.running);
    const std::string what = std::string(c.parent ? c.parent : "no parent") + " on level " + std::to_string(c.running);
    rt::GameObject* container = c.parent ? s.Object(c.parent, {5, 0, 5}) : nullptr;
    // The turn and the (5, 0, 5) offset make local and world placement differ. An animal that kept
    // its local coordinates when leaving the container would land metres away from (6, 0, 7).
    if (container) container->transform().SetRotation(rt::Euler(0, 90, 0));
    CustomAI* ai = s.Gazelle({6, 0, 7}, container ? &container->transform() : nullptr, Idle);
    s.Step();
    EXPECT_EQ(ai->GetLevelNumber(), c.levelNumber) << what;
    // No parent is expected in two cases: the animal left its container, or it never had one.
    EXPECT_EQ(ai->transform().Parent() == nullptr, c.detached || !c.parent) << what;
    EXPECT_LT(AnimalScene::Flat(ai->transform().Position(), {6, 0, 7}), 0.01f) << what << ": world placement kept";
    const auto& listeners = s.manager->listeners;
    // Exactly one entry is required in every case, including animals that stay in their container,
    // so both a missing and a doubled registration fail.
    EXPECT_EQ(std::count(listeners.begin(), listeners.end(), rt::Ref<rt::GameObject>(&ai->gameObject())), 1)
        << what << ": registered with the event bus";
  }
}

TEST(CustomAITest, AWanderingAnimalWalksTheNavigationMeshAroundAWallToItsMarker) {
  AnimalScene s(1, 1, {{-20, 0, -20}, {40, 1, 40}, 0});
  // The height of 1.5 is half the wall's 3 m, so its foot stands on the flat ground at y = 0.
  rt::GameObject* wall = s.Object("Wall", {0, 1.5f, 0});
  // The box covers x from -7 to 7 and z from -0.5 to 0.5, which blocks the straight line from the
  // animal at z = -10 to the marker at z = 10.
  wall->AddComponent<rt::BoxCollider>()->SetSize({14, 3, 1});
  rt::GameObject* marker = s.Object("Marker", {0, 0, 10});
  CustomAI* ai = s.Gazelle({0, 0, -10}, nullptr, [&](CustomAI& a) {
    a.isIdle = false;
    a.isWandering = true;
    a.numberOfObjects = 1;
    a.TargetsForAI = {&marker->transform()};
    // Walk and run speed are equal, so the speed bounds below hold whichever of the two tags the
    // current animation carries.
    a.WalkSpeed = a.RunSpeed = 3;
    a.directionChangeInterval = 1000;
  });
  s.Step();
  EXPECT_EQ(ai->animalstate, State::Wander);
  EXPECT_EQ(ai->TargetDestination.Get(), &marker->transform()) << "the pre-filled marker is chosen";
  EXPECT_EQ(ai->GetNumberOfPlacedObjects(), 0) << "the list is full: nothing placed";

  bool throughWall = false, offMesh = false;
  float fastest = 0;
  Vec3 last = ai->transform().Position();
  // The limit is 600 frames, or 30 s. The way round an end of the wall is about 25 m, a little
  // over 8 s at 3 m/s, so running out of frames means the animal got stuck.
  for (int f = 0; f < 30 * 20 && AnimalScene::Flat(ai->transform().Position(), marker->transform().Position()) > 0.5f; ++f) {
    s.Step();
    const Vec3 p = ai->transform().Position();
    // This tests the animal's centre against the wall's footprint. At 3 m/s it moves 0.15 m a
    // frame, so it could not cross the 1 m thickness between two checks.
    throughWall = throughWall || (std::abs(p.x) < 7 && std::abs(p.z) < 0.5f);
    Vec3 onMesh;
    offMesh = offMesh || !s.engine.Get<rt::NavSystem>().SamplePosition(p, 0.25f, onMesh);
    // Distance per frame divided by the frame time: 0.15 m in 0.05 s is 3 m/s. A jump in position
    // would show up here as a speed far above the upper bound.
    fastest = std::max(fastest, AnimalScene::Flat(p, last) / animaltest::kStep);
    last = p;
  }
  EXPECT_LT(AnimalScene::Flat(ai->transform().Position(), marker->transform().Position()), 0.5f) << "it reaches the marker";
  EXPECT_FALSE(throughWall) << "round the wall, not through it";
  EXPECT_FALSE(offMesh) << "always on the mesh";
  EXPECT_GT(fastest, 2.5f) << "walking at the speed its walk animation asks for";
  EXPECT_LT(fastest, 3.2f);
  // A unit vector with z above 0.5 points within 60 degrees of +z. That leaves room for the
  // slanting last leg from the wall's end back to x = 0.
  EXPECT_GT(ai->transform().Forward().z, 0.5f) << "turned the way it went";
  EXPECT_EQ(ai->animalstate, State::Wander) << "arriving does not stop a wanderer";
}

TEST(CustomAITest, AnEventWithinTheHearingRadiusMakesTheAnimalFleeAndOneBeyondDoesNot) {
  for (bool inside : {true, false}) {
    AnimalScene s(1, 1, {{-20, 0, -20}, {40, 1, 40}, 0});
    CustomAI* ai = s.Gazelle({0, 0, 0}, nullptr, [](CustomAI& a) {
      Idle(a);
      a.HearingRadius = 10;
    });
    s.Step();
    // The distance is measured from where the animal stands after its first frame, not from the
    // spawn point, because the test depends on the last bit of a float.
    const Vec3 at = ai->transform().Position();
    // nextafter gives the smallest float above 10, so the two cases differ by a single rounding
    // step.
    const float offset = inside ? 10.0f : std::nextafter(10.0f, 20.0f);
    rt::GameObject* shot = s.Object("Shot", at + Vec3(offset, 0, 0));
    ASSERT_EQ(rt::Distance(at, shot->transform().Position()) <= 10.0f, inside) << "the fixture is as meant";
    // The flags and the animator parameters change within this call, so they are checked before
    // another frame runs. Only animalstate has to wait for the next step.
    s.manager->PostEvent(shot);
    EXPECT_EQ(ai->isFleeing, inside) << (inside ? "exactly at the radius" : "a hair beyond");
    EXPECT_EQ(ai->isIdle, !inside);
    EXPECT_EQ(AnimatorOf(*ai).GetBool("IsFleeing"), inside);
    EXPECT_EQ(AnimatorOf(*ai).GetBool("IsGrazing"), !inside);
    s.Step();
    EXPECT_EQ(ai->animalstate, inside ? State::Fleeing : State::IdleGrazing) << "derived on the next frame";
  }
}

TEST(CustomAITest, RunningToOneTargetStopsWithinAMetreAndGoesIdle) {
  AnimalScene s(1, 1, {{-20, 0, -20}, {40, 1, 40}, 0});
  rt::GameObject* den = s.Object("Den", {12, 0, 0});
  CustomAI* ai = s.Gazelle({0, 0, 0}, nullptr, [&](CustomAI& a) {
    a.isIdle = false;
    a.isWandering = false;
    a.isFleeing = true;
    a.FleeToOneTarget = true;
    a.TargetToFlee = den;
    // With all four speeds equal, the agent runs at 5 m/s whatever tag the animation state has,
    // which keeps the frame count below predictable.
    a.FleeSpeed = a.RunSpeed = a.WalkSpeed = a.IdleSpeed = 5;
  });
  // At 40 m/s² the agent reaches 5 m/s in an eighth of a second, so starting up hardly adds to the
  // running time.
  AgentOf(*ai).acceleration = 40;
  int frames = 0;
  // The cap of 200 frames is 10 s, so an animal that never arrives fails the assertion after the
  // loop instead of hanging the test.
  while (!ai->isIdle && frames < 200) {
    s.Step();
    ++frames;
  }
  ASSERT_TRUE(ai->isIdle) << "it arrived";
  EXPECT_FALSE(ai->isFleeing);
  EXPECT_TRUE(AgentOf(*ai).isStopped);
  EXPECT_TRUE(AnimatorOf(*ai).GetBool("IsGrazing"));
  EXPECT_LE(AgentOf(*ai).RemainingDistance(), 1.0f);
  // Stopping 1 m short of 12 m leaves 11 m, or 2.2 s and 44 frames. In 30 frames it could cover at
  // most 7.5 m, so this catches a stop made too early.
  EXPECT_GT(frames, 30) << "running 11 m at 5 m/s takes about 2 s";
  // One more second shows whether it drifts on past the den after going idle.
  s.Seconds(1);
  EXPECT_LE(AnimalScene::Flat(ai->transform().Position(), den->transform().Position()), 1.0f) << "and stays within 1 m";
  EXPECT_EQ(ai->animalstate, State::IdleGrazing);

  // At exactly 1.0 m (and no speed to move) it stops at once; a little farther it does not.
  for (float distance : {1.0f, 1.001f}) {
    AnimalScene t(1, 1, {{-20, 0, -20}, {40, 1, 40}, 0});
    rt::GameObject* target = t.Object("Den", {distance, 0, 0});
    CustomAI* still = t.Gazelle({0, 0, 0}, nullptr, [&](CustomAI& a) {
      a.isIdle = false;
      a.isWandering = false;
      a.isFleeing = true;
      a.FleeToOneTarget = true;
      a.TargetToFlee = target;
      // Zero speed keeps the animal at its spawn point, so the distance to the target stays the
      // one the loop set.
      a.FleeSpeed = a.RunSpeed = a.WalkSpeed = a.IdleSpeed = 0;
    });
    t.Step(3);
    EXPECT_EQ(still->isIdle, distance == 1.0f) << distance << " m away";
  }
}

TEST(CustomAITest, TheAgentsSpeedFollowsTheTagOfTheAnimationState) {
  AnimalScene s;
  CustomAI* ai = s.Gazelle({0, 0, 0}, nullptr, [](CustomAI& a) {
    Idle(a);
    a.IdleSpeed = 0.5f;
    a.WalkSpeed = 1.5f;
    a.RunSpeed = 4;
    a.FleeSpeed = 9;
  });
  // States that only carry tags, and never leave on their own.
  AnimatorOf(*ai).controller = {"Tags", rt::AnimatorController::Parse(R"({"parameters": [
      {"name": "IsGrazing", "type": "bool"}, {"name": "IsWandering", "type": "bool"}, {"name": "IsFleeing", "type": "bool"},
      {"name": "GrazingState", "type": "int"}, {"name": "WanderingState", "type": "int"}, {"name": "Flee", "type": "trigger"},
      {"name": "IsDead", "type": "trigger"}],
    "layers": [{"states": [{"name": "Graze", "tag": "Idle"}, {"name": "Walk", "tag": "Walk"}, {"name": "Trot", "tag": "Run"},
                           {"name": "Flee", "tag": "Flee"}, {"name": "Die", "tag": "Dead"}, {"name": "Mixed", "tag": "WalkRun"}]}]})",
                                                                      "tags.json")};
  struct Case {
    const char* state;
    float speed;
  };
  // The order matters, because a tag without a speed of its own must keep the previous one. "Die"
  // keeps the 9 of "Flee"; "Walk" then resets it to 1.5, and "Mixed" keeps that. Its tag "WalkRun"
  // contains "Run", yet the speed does not become 4, so tags match as a whole.
  for (const Case& c : {Case{"Walk", 1.5f}, Case{"Trot", 4}, Case{"Graze", 0.5f}, Case{"Flee", 9}, Case{"Die", 9},
                        Case{"Walk", 1.5f}, Case{"Mixed", 1.5f}}) {
    AnimatorOf(*ai).Play(c.state);
    s.Step();
    EXPECT_EQ(AgentOf(*ai).speed, c.speed) << c.state << ": other tags leave the speed as it was";
  }
}

TEST(CustomAITest, DeathRunsOnceCountsAKillForTheRightTagsAndRemovesTheAnimalFiveSecondsLater) {
  struct Case {
    const char* tag;
    bool counts;
  };
  // The last two tags differ from a counted one only in case and by a trailing letter, so the
  // match must be exact.
  const Case cases[] = {{"GazzelleToShoot", true}, {"Enemy", true}, {"EnemyAnimal", true},
                        {"Animal", false},         {"gazzelletoshoot", false}, {"GazzelleToShootX", false}};
  AnimalScene s;
  int expected = 0;
  for (const Case& c : cases) {
    CustomAI* ai = s.Gazelle({0, 0, 0}, nullptr, [](CustomAI& a) { a.health = 20; });
    ai->gameObject().tag = c.tag;
    s.Step();
    // Health goes from 20 to 5, and the next hit of 10 takes it past zero. Death happens inside
    // that call, with no frame in between.
    ai->Damage(15);
    EXPECT_FALSE(ai->isDead) << c.tag;
    EXPECT_EQ(ai->health, 5);
    ai->Damage(10);
    EXPECT_TRUE(ai->isDead);
    // All cases share one manager, so this is a running total: a counting tag adds 1, the others
    // 0, and it ends at 3.
    expected += c.counts;
    EXPECT_EQ(s.manager->KilledByPlayer, expected) << c.tag;
    ai->Damage(10);
    ai->Dead();
    EXPECT_EQ(s.manager->KilledByPlayer, expected) << c.tag << ": a dead animal is counted once";
    EXPECT_FALSE(AgentOf(*ai).IsEnabled());
    EXPECT_EQ(AgentOf(*ai).speed, 0);
    EXPECT_FALSE(ai->isIdle || ai->isWandering || ai->isFleeing);
    EXPECT_FALSE(AnimatorOf(*ai).GetBool("IsGrazing"));
  }

  CustomAI* ai = s.Gazelle({3, 0, 3}, nullptr, [](CustomAI& a) {
    a.health = 10;
    // Ten markers are wanted but only one frame runs before death, so a per-frame step that went
    // on afterwards would keep adding to the list.
    a.numberOfObjects = 10;
  });
  s.Step();
  ai->Damage(10);
  const int markers = static_cast<int>(ai->TargetsForAI.size());
  const Vec3 at = ai->transform().Position();
  // The reference turns false once the object is destroyed, so the body can be checked after its
  // removal, when `ai` must no longer be used.
  rt::Ref<rt::GameObject> body = &ai->gameObject();
  s.Seconds(0.5f);
  EXPECT_TRUE(AnimatorOf(*ai).GetCurrentAnimatorStateInfo(0).IsTag("Dead")) << "the death animation plays";
  EXPECT_EQ(static_cast<int>(ai->TargetsForAI.size()), markers) << "after death the per-frame step does nothing";
  EXPECT_EQ(ai->transform().Position(), at);
  // 88 frames after the first 10 make 98, which is 4.9 s.
  s.Seconds(4.4f);
  EXPECT_TRUE(body) << "4.9 s after death the body is still there";
  // Three more frames make 101, or 5.05 s, one frame past the delay.
  s.Seconds(0.15f);
  EXPECT_FALSE(body) << "and gone 5 s after";
}

TEST(CustomAITest, DamageThatIsNotANumberIsIgnoredWithOneLogLine) {
  AnimalScene s;
  CustomAI* ai = s.Gazelle({0, 0, 0}, nullptr, [](CustomAI& a) { a.health = 20; });
  s.Step();
  // Taken into the health, NaN would make every later comparison false, plus infinity would kill
  // at once and minus infinity would leave an animal no hit could kill.
  for (float damage : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity()}) {
    // A new capture for each value, so the count below covers this one hit.
    rt::LogCapture log;
    ai->Damage(damage);
    EXPECT_EQ(ai->health, 20) << damage << " damage leaves the health as it was";
    EXPECT_FALSE(ai->isDead) << damage;
    EXPECT_EQ(log.Lines("warning").size(), 1u) << damage << ": one log line";
  }
  // 20 - 20 is exactly 0, which already counts as dead.
  ai->Damage(20);
  EXPECT_TRUE(ai->isDead) << "real hits still kill";
  EXPECT_EQ(s.manager->KilledByPlayer, 1) << "and the death is counted";
}

TEST(CustomAITest, HitsOnHeadAndBodyZonesDamageTheTopLevelAnimal) {
  AnimalScene s(2, 1);
  rt::GameObject* herd = s.Object("Herd2", {0, 0, 0});
  CustomAI* free = s.Gazelle({0, 0, 0}, nullptr, [](CustomAI& a) { a.health = 100; });
  CustomAI* penned = s.Gazelle({4, 0, 0}, &herd->transform(), [](CustomAI& a) { a.health = 100; });
  s.Step();
  ASSERT_NE(penned->transform().Parent(), nullptr) << "level 2's animal stays in its container";
  rt::GameObject* head = free->transform().Find("Head") ? &free->transform().Find("Head")->gameObject() : nullptr;
  ASSERT_NE(head, nullptr);
  struct Case {
    const char* tag;
    float health;  // of the free animal after a 10-point hit
  };
  // Health carries over from case to case: 100, 90, 80, then 70 from "LeftBodyZone", which only
  // contains "Body". The remaining tags leave it there: two contain "Quad" beside "Body" or
  // "Head", and "Leg" contains neither.
  for (const Case& c : {Case{"Head", 90}, Case{"Body", 80}, Case{"LeftBodyZone", 70}, Case{"QuadBody", 70},
                        Case{"HeadQuad", 70}, Case{"Leg", 70}}) {
    // The same object is retagged each time, so nothing but the tag can explain a different
    // result.
    head->tag = c.tag;
    rt::HitRouting::Current().Route({head, nullptr, {}, {}, 10});
    EXPECT_EQ(free->health, c.health) << c.tag;
  }
  // The root of this animal's hierarchy is the container "Herd2", not the animal itself, so the
  // hit finds nothing to damage.
  rt::HitRouting::Current().Route({&penned->transform().Find("Body")->gameObject(), nullptr, {}, {}, 10});
  EXPECT_EQ(penned->health, 100) << "a hit reaches only an animal at the top of its hierarchy";
}

TEST(CustomAITest, FlagsDeriveTheStateAndTheAnimatorShowsTheFirstFlagSet) {
  struct Case {
    bool idle, wander, flee;
    State state;
    bool grazing, wandering, fleeing;  // animator parameters
  };
  // All eight flag combinations are listed. A state other than Default needs exactly one flag,
  // while the animator takes the first one set in the order idle, wander, flee, and shows grazing
  // when none is.
  const Case cases[] = {
      {true, false, false, State::IdleGrazing, true, false, false}, {true, true, true, State::Default, true, false, false},
      {true, true, false, State::Default, true, false, false},      {true, false, true, State::Default, true, false, false},
      {false, true, false, State::Wander, false, true, false},      {false, true, true, State::Default, false, true, false},
      {false, false, true, State::Fleeing, false, false, true},     {false, false, false, State::Default, true, false, false},
  };
  AnimalScene s;
  rt::GameObject* marker = s.Object("Marker", {5, 0, 5});
  CustomAI* ai = s.Gazelle({0, 0, 0}, nullptr, [&](CustomAI& a) {
    a.numberOfObjects = 1;
    // The marker gives the animal somewhere to go from the start. A wanderer without a target
    // stops, which would upset the isStopped check below.
    a.TargetsForAI = {&marker->transform()};
  });
  s.Step();
  for (const Case& c : cases) {
    const std::string what = std::string("idle ") + (c.idle ? "1" : "0") + " wander " + (c.wander ? "1" : "0") +
                             " flee " + (c.flee ? "1" : "0");
    ai->isIdle = c.idle;
    ai->isWandering = c.wander;
    ai->isFleeing = c.flee;
    // Writing the flags directly does not reach the animator, so its parameters have to be brought
    // up to date here.
    ai->UpdateAnimator();
    s.Step();
    EXPECT_EQ(ai->animalstate, c.state) << what;
    EXPECT_EQ(AnimatorOf(*ai).GetBool("IsGrazing"), c.grazing) << what;
    EXPECT_EQ(AnimatorOf(*ai).GetBool("IsWandering"), c.wandering) << what;
    EXPECT_EQ(AnimatorOf(*ai).GetBool("IsFleeing"), c.fleeing) << what;
    // Movement follows the derived state, not the animator: with wander and flee both set,
    // IsWandering is true but the state is Default and the agent stands still.
    const bool moves = c.state == State::Wander || c.state == State::Fleeing;
    EXPECT_EQ(AgentOf(*ai).isStopped, !moves) << what << ": only wandering and fleeing move";
  }
}

TEST(CustomAITest, SwitchStateAndTheReturnKeyStepThroughTheBehaviours) {
  AnimalScene s;
  CustomAI* ai = s.Gazelle({0, 0, 0}, nullptr, Idle);
  s.Step();
  struct Case {
    int value;
    bool idle, wander, flee;
  };
  for (const Case& c : {Case{2, false, true, false}, Case{3, false, false, true}, Case{4, true, false, false},
                        Case{2, false, true, false}, Case{1, true, false, false}}) {
    ai->switchState(c.value);
    EXPECT_EQ(ai->isIdle, c.idle) << c.value;
    EXPECT_EQ(ai->isWandering, c.wander) << c.value;
    EXPECT_EQ(ai->isFleeing, c.flee) << c.value;
  }
  // The flags are changed behind the animator's back, so it still shows grazing while the animal
  // flees. An ignored value must leave that mismatch alone; refreshing the animator would clear
  // IsGrazing.
  ai->isIdle = false;
  ai->isFleeing = true;
  for (int other : {0, 5, -1}) {
    ai->switchState(other);
    EXPECT_TRUE(ai->isFleeing) << other << " changes nothing";
    EXPECT_TRUE(AnimatorOf(*ai).GetBool("IsGrazing")) << other << " does not update the animator";
  }

  auto& input = s.engine.Get<rt::InputSystem>();
  std::vector<int> seen;
  // A frame with the key down and one with it up make each pass a separate press. The index runs
  // from 1 to 4 and then starts again at 1.
  for (int press = 0; press < 6; ++press) {
    input.PressKey(rt::Key::Return);
    s.Step();
    input.ReleaseKey(rt::Key::Return);
    s.Step();
    seen.push_back(ai->GetDebugIndex());
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 1, 2}));
  EXPECT_TRUE(ai->isWandering) << "the last press chose 2: wander";
}

TEST(CustomAITest, AWanderingHerdAllocatesNothingFrameAfterFrame) {
  AnimalScene s;
  std::vector<CustomAI*> herd;
  for (int k = 0; k < 8; ++k) {
    herd.push_back(s.Gazelle({static_cast<float>(k) * 3 - 12, 0, 0}, nullptr, [](CustomAI& a) {
      a.numberOfObjects = 3;
      // At 0.5 s between choices, the 4 s that are counted hold about eight new headings for each
      // animal.
      a.directionChangeInterval = 0.5f;
      a.HearingRadius = 5;
    }));
  }
  // 8 s is longer than the 6 s that an animation variation may wait, so the slowest timer has
  // fired before counting starts.
  s.Seconds(8);  // markers placed, paths searched, every sequence has waited once
  testsupport::AllocationCounter counter;
  s.Seconds(4);
  EXPECT_EQ(counter.Count(), 0) << "new headings every 0.5 s, walking, animation variations";
  int walking = 0;
  // Standing animals could pass the allocation check without doing any work, so more than half of
  // the eight must be moving at the end.
  for (CustomAI* ai : herd) walking += rt::Magnitude(AgentOf(*ai).Velocity()) > 0.5f;
  EXPECT_GT(walking, 4) << "while the herd walks";
}

}  // namespace
