// The run's session and the shared level helpers: values that cross scenes live in one record
// per engine, and two engines in one process share nothing (session values, weapon-hit
// routing, shooter notifications, object handles).

#include "animals/CustomAI.h"
#include "menu/MainMenuManager.h"
#include "missions/GameManager.h"
#include "platform/core/Engine.h"
#include "platform/shooter/HitRouting.h"
#include "platform/shooter/ShooterEvents.h"
#include "session/LevelNames.h"
#include "session/Session.h"
#include "vehicle/VehicleInput.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Digits are joined across whatever separates them, so "Level 3 - Part 2" gives 32, not 3, and
// leading zeros add nothing: "L0e0v7" reads as 007, which is 7. 2147483647 is the largest 32-bit
// int; one more yields no number instead of wrapping, as does a name without digits.
TEST(LevelNamesTest, TheDigitsOfANameInOrderMakeItsLevelNumber) {
  struct Case {
    const char* name;
    std::optional<int> number;
  } cases[] = {{"Level4", 4},          {"Level 3 - Part 2", 32}, {"Level2Herd3", 23},   {"007", 7},
               {"L0e0v7", 7},          {"2147483647", 2147483647}, {"Chasers", std::nullopt}, {"", std::nullopt},
               {"2147483648", std::nullopt}, {"Animals_L99999999999", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(game::LevelNumberFromName(c.name), c.number) << '"' << c.name << '"';
}

TEST(LevelNamesTest, OnlyTheRunningLevelsObjectsLeaveTheirContainerAndKeepTheirPlace) {
  rt::Engine engine;
  rt::GameObject* container = engine.CreateObject("Level 3");
  container->transform().SetPosition({10, 0, 0});
  rt::GameObject* herd = engine.CreateObject("Herd", &container->transform());
  herd->transform().SetLocalPosition({1, 0, 2});
  ASSERT_EQ(game::LevelNumberOfParent(herd->transform()), 3);
  // The parent lookup reports a missing level as 0, where LevelNumberFromName reports it as
  // nullopt.
  EXPECT_EQ(game::LevelNumberOfParent(container->transform()), 0) << "a top-level object names no level";

  // The last argument is the running level's zero-based index, while the one before it is the
  // one-based number from the name: index 1 is level 2, so 3 matches only index 2.
  EXPECT_FALSE(game::LeaveLevelContainer(herd->transform(), 3, 1)) << "level 2 runs: level 3's herd stays";
  EXPECT_EQ(herd->transform().Parent(), &container->transform());
  EXPECT_TRUE(game::LeaveLevelContainer(herd->transform(), 3, 2)) << "level 3 runs";
  EXPECT_EQ(herd->transform().Parent(), nullptr);
  // The container sits at x 10 and the herd at local (1, 0, 2), so its world position was (11, 0,
  // 2) and must stay so without the parent.
  EXPECT_LT(rt::Distance(herd->transform().Position(), rt::Vec3{11, 0, 2}), 1e-5f) << "world placement kept";
  EXPECT_FALSE(game::LeaveLevelContainer(herd->transform(), 3, 2)) << "already at the top";
}

TEST(LevelNamesTest, KeepFirstOfEachDropsMissingAndRepeatedEntriesInOrder) {
  rt::Engine engine;
  std::vector<rt::GameObject*> made;
  for (int i = 0; i < 40; ++i) made.push_back(engine.CreateObject("O" + std::to_string(i)));
  rt::GameObject* gone = engine.CreateObject("Gone");
  auto names = [](const std::vector<rt::Ref<rt::GameObject>>& refs) {
    std::string out;
    for (const auto& r : refs) out += r->name + " ";
    return out;
  };
  // Short lists search; long ones with a scratch buffer sort first. Both keep the same entries.
  for (size_t count : {size_t{5}, size_t{40}}) {
    std::vector<rt::Ref<rt::GameObject>> refs, expected;
    for (size_t i = 0; i < count; ++i) refs.emplace_back(made[i]);
    expected = refs;
    // For five entries the list becomes O0 O1 Gone O2 O3 O1 O4 O0 once all three extras are in;
    // only the first O0 and O1 may survive.
    refs.insert(refs.begin() + 4, made[1]);  // a repeat after its first
    refs.insert(refs.begin() + 2, gone);     // destroyed below
    refs.emplace_back(made[0]);
    // Destroyed only after its Ref is in the list, so the list holds an entry that has gone
    // missing, not one that was null from the start.
    engine.DestroyImmediate(gone);
    std::vector<const rt::GameObject*> scratch;
    game::KeepFirstOfEach(refs, &scratch);
    EXPECT_EQ(names(refs), names(expected)) << count << " entries";
    // The next list size needs a live object to insert and destroy again.
    gone = engine.CreateObject("Gone");
  }
}

TEST(SessionTest, TwoEnginesShareNoSessionValuesNoRoutingNoNotificationsAndNoHandles) {
  auto a = std::make_unique<rt::Engine>();
  rt::GameObject* inA = a->CreateObject("Zone");
  inA->tag = "Head";
  rt::Ref<rt::GameObject> refA = inA;
  // Both values differ from a new run's 1 and 0, so any leak into the second engine would show
  // there.
  game::MainMenuManager::LevelNumber() = 4;
  game::VehicleInput::gas() = 1;
  int hitsInA = 0, firedInA = 0;
  rt::HitRouting::Current().Register("zones", [&](const rt::WeaponHit&) { return ++hitsInA > 0; });
  rt::ShooterEvents::Current().ProjectileFired.Subscribe([&](rt::GameObject*) { ++firedInA; });

  {
    // Constructing an engine makes it current, and the static accessors below take no engine: they
    // now answer for b although a is still alive.
    rt::Engine b;
    EXPECT_EQ(game::MainMenuManager::LevelNumber(), 1) << "a new run starts on level 1";
    EXPECT_EQ(game::VehicleInput::gas(), 0) << "and at rest";
    EXPECT_FALSE(game::GameManager::IsNext());
    EXPECT_FALSE(rt::HitRouting::Current().IsRegistered("zones"));
    rt::GameObject* inB = b.CreateObject("Zone");
    inB->tag = "Head";
    EXPECT_EQ(rt::HitRouting::Current().Route({inB, nullptr, {}, {}, 5}), 0);
    rt::ShooterEvents::Current().ProjectileFired.Raise(inB);
    EXPECT_FALSE(refA) << "a Ref of the other engine reads as missing, never as one of this engine's objects";
    EXPECT_EQ(hitsInA + firedInA, 0);
  }

  a->Frame(0.02f);  // the frame makes its engine current again
  // The handle was unreadable only while b was current; it was not cleared, and resolves to the
  // same object again.
  EXPECT_EQ(refA.Get(), inA);
  EXPECT_EQ(game::Session::Of(*a).LevelNumber, 4) << "the first run kept its values";
  EXPECT_EQ(rt::HitRouting::Current().Route({inA, nullptr, {}, {}, 5}), 1);
}

}  // namespace
