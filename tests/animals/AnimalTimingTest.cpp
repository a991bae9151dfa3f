// What an animal does on its timers, in seconds of game time at 1/20 s frames: the animation
// variation that each behaviour asks for every 3 to 6 s (GrazingState while grazing,
// WanderingState while wandering, the Flee trigger while fleeing), and the choice of a new
// wander target every directionChangeInterval, which moves a wanderer on from a target it
// reached and sends it to a replacement when its target is removed.

#include "AnimalScene.h"

#include "platform/anim/AnimatorController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using animaltest::AgentOf;
using animaltest::AnimalScene;
using animaltest::AnimatorOf;
using animaltest::kStep;
using game::CustomAI;
using rt::Vec3;

constexpr int kFramesPerSecond = 20;
constexpr int kUnset = -1;  // what the journal writes back into a variation it has seen

// The variations the animal's controller receives, one entry per write, read off a probe
// controller whose states never leave on their own (so no trigger is consumed): after every
// frame each variation seen is noted and put back to unset.
class VariationJournal {
 public:
  struct Write {
    int frame;         // 1-based frame of the write
    std::string kind;  // "GrazingState", "WanderingState" or "Flee"
    int value;         // the integer written; 0 for the trigger
  };
  std::vector<Write> writes;

  explicit VariationJournal(CustomAI& ai) : anim_(&AnimatorOf(ai)) {
    anim_->controller = {"Probe", rt::AnimatorController::Parse(R"({"parameters": [
        {"name": "IsGrazing", "type": "bool"}, {"name": "IsWandering", "type": "bool"}, {"name": "IsFleeing", "type": "bool"},
        {"name": "GrazingState", "type": "int"}, {"name": "WanderingState", "type": "int"},
        {"name": "Flee", "type": "trigger"}, {"name": "IsDead", "type": "trigger"}],
      "layers": [{"states": [{"name": "Still", "tag": "Idle"}]}]})",
                                                                "probe.json")};
    Clear();
  }
  // Notes what the last frame wrote; `frame` is its number.
  void Watch(int frame) {
    for (const char* kind : {"GrazingState", "WanderingState"}) {
      if (anim_->GetInteger(kind) != kUnset) writes.push_back({frame, kind, anim_->GetInteger(kind)});
    }
    if (anim_->GetBool("Flee")) writes.push_back({frame, "Flee", 0});
    Clear();
  }
  const Write& Last() const { return writes.back(); }
  std::string Describe() const {
    std::ostringstream os;
    for (const Write& w : writes)
      os << w.kind << "=" << w.value << " at " << w.frame / static_cast<float>(kFramesPerSecond) << " s; ";
    return os.str();
  }

 private:
  void Clear() {
    anim_->SetInteger("GrazingState", kUnset);
    anim_->SetInteger("WanderingState", kUnset);
    anim_->ResetTrigger("Flee");
  }
  rt::Ref<rt::Animator> anim_;
};

// A lone gazelle on flat ground with no markers to walk to, so that only the timers act.
struct Variations {
  AnimalScene scene{1, 1, {{-20, 0, -20}, {40, 1, 40}, 0}};
  CustomAI* ai = scene.Gazelle({0, 0, 0}, nullptr, [](CustomAI& a) {
    a.isIdle = true;
    a.isWandering = false;
    a.isFleeing = false;
    a.numberOfObjects = 0;
    a.HearingRadius = 10;
  });
  VariationJournal journal{*ai};
  int frame = 0;

  void Frames(int n) {
    for (; n > 0; --n) {
      scene.Step();
      journal.Watch(++frame);
    }
  }
  // Runs until the timer writes again, at most `seconds`; whether it did.
  bool UntilNextWrite(float seconds) {
    const size_t before = journal.writes.size();
    for (int n = static_cast<int>(std::lround(seconds / kStep)); n > 0 && journal.writes.size() == before; --n)
      Frames(1);
    return journal.writes.size() > before;
  }
};

TEST(AnimalTimingTest, EachBehaviourAsksForItsOwnVariationEveryThreeToSixSecondsAndStopsWhenLeft) {
  Variations v;
  v.Frames(1);
  ASSERT_EQ(v.journal.writes.size(), 1u) << "the first variation is asked for on the first frame";
  EXPECT_EQ(v.journal.Last().kind, "GrazingState") << "by the grazing animal";
  ASSERT_TRUE(v.UntilNextWrite(6.05f)) << "a grazing animal asks again within 6 s: " << v.journal.Describe();
  EXPECT_EQ(v.journal.Last().kind, "GrazingState");

  // Each change but the last comes 1 s into a wait: a timer that restarted on the change, or
  // that chose its variation when a wait began rather than when it ended, would show.
  struct Change {
    const char* behaviour;
    std::function<void()> enter;
    const char* kind;  // the variation the new behaviour asks for; nullptr: none
  } changes[] = {
      {"wandering", [&] { v.ai->switchState(2); }, "WanderingState"},
      {"fleeing",
       [&] {
         v.scene.manager->PostEvent(v.scene.Object("Shot", {5, 0, 0}));
       },
       "Flee"},
      {"grazing and fleeing at once", [&] { v.ai->isIdle = true; }, nullptr},
      {"grazing again", [&] { v.ai->switchState(1); }, "GrazingState"},
  };
  bool quietBefore = false;
  for (const Change& c : changes) {
    v.Frames(kFramesPerSecond);
    c.enter();
    const VariationJournal::Write previous = v.journal.Last();
    const std::string what = std::string("once ") + c.behaviour;
    if (!c.kind) {
      v.Frames(7 * kFramesPerSecond);
      EXPECT_EQ(v.journal.Last().frame, previous.frame)
          << what << ", nothing is asked for in 7 s: " << v.journal.Describe();
      quietBefore = true;
      continue;
    }
    ASSERT_TRUE(v.UntilNextWrite(6.05f)) << what << ", the next variation comes within 6 s: " << v.journal.Describe();
    const VariationJournal::Write& next = v.journal.Last();
    EXPECT_EQ(next.kind, c.kind) << what << ": " << v.journal.Describe();
    // Whole seconds since the previous write: one wait of 3 to 6 s, or, after a behaviour
    // that asked for nothing while its waits ran on, as many as fit in the 15 s since.
    const int gap = next.frame - previous.frame;
    EXPECT_EQ(gap % kFramesPerSecond, 0) << what << ": " << gap << " frames after the previous write";
    EXPECT_GE(gap, 3 * kFramesPerSecond) << what << ": the wait that was running is honoured";
    EXPECT_LE(gap, (quietBefore ? 15 : 6) * kFramesPerSecond) << what << ": a wait lasts at most 6 s";
    quietBefore = false;
  }

  for (const VariationJournal::Write& w : v.journal.writes) {
    if (w.kind == "Flee") continue;
    EXPECT_TRUE(w.value >= 0 && w.value <= 2) << w.kind << " takes the variations 0, 1 or 2: " << v.journal.Describe();
  }
}

// Four markers 3 m north, east, south and west of a wandering gazelle that walks at 3 m/s.
struct WanderGround {
  static constexpr float kIntervalS = 4;
  AnimalScene scene{1, 1, {{-20, 0, -20}, {40, 1, 40}, 0}};
  rt::GameObject* north = scene.Object("North", {0, 0, 3});
  rt::GameObject* east = scene.Object("East", {3, 0, 0});
  rt::GameObject* south = scene.Object("South", {0, 0, -3});
  rt::GameObject* west = scene.Object("West", {-3, 0, 0});

  CustomAI* Wanderer(std::vector<rt::Transform*> markers) {
    return scene.Gazelle({0, 0, 0}, nullptr, [&](CustomAI& a) {
      a.isIdle = false;
      a.isWandering = true;
      a.isFleeing = false;
      a.numberOfObjects = static_cast<int>(markers.size());
      a.TargetsForAI.assign(markers.begin(), markers.end());
      a.directionChangeInterval = kIntervalS;
      a.WalkSpeed = a.RunSpeed = 3;
    });
  }
};

TEST(AnimalTimingTest, AWandererStaysAtAReachedTargetUntilTheNextChoiceAndThenMovesOn) {
  WanderGround g;
  CustomAI* ai = g.Wanderer({&g.north->transform(), &g.east->transform(), &g.south->transform(), &g.west->transform()});
  struct Change {
    int frame;
    rt::Ref<rt::Transform> to;
  };
  std::vector<Change> changes;
  rt::Ref<rt::Transform> current;
  int arrivals = 0, strayed = 0, leftLate = 0;
  int arrivedAt = -1;  // frame of arrival at the current target; -1 before
  // Six more choices follow the first, the last 3 s before the end.
  for (int frame = 1; frame <= 27 * kFramesPerSecond; ++frame) {
    g.scene.Step();
    rt::Transform* to = ai->TargetDestination.Get();
    const float off = AnimalScene::Flat(ai->transform().Position(), to ? to->Position() : Vec3{});
    if (to != current) {
      changes.push_back({frame, to});
      current = to;
      arrivedAt = -1;
    } else if (to && arrivedAt < 0 && off < 0.6f) {
      arrivedAt = frame;
      ++arrivals;
    } else if (arrivedAt >= 0 && off > 0.8f) {
      ++strayed;  // it walked off a target it had reached, with no new choice made
    }
    // One second after a new choice, the wanderer is well on its way from the marker before.
    if (changes.size() > 1 && frame == changes.back().frame + kFramesPerSecond) {
      const rt::Transform* from = changes[changes.size() - 2].to.Get();
      if (from && AnimalScene::Flat(ai->transform().Position(), from->Position()) < 1.5f) ++leftLate;
    }
  }
  std::ostringstream seen;
  for (const Change& c : changes)
    seen << (c.to ? c.to->Name() : "none") << " at " << c.frame / static_cast<float>(kFramesPerSecond) << " s; ";

  ASSERT_GE(changes.size(), 3u) << "over 27 s the wanderer should change its target at least twice: " << seen.str();
  EXPECT_EQ(changes.front().frame, 1) << "the first choice is made on the first frame";
  for (const Change& c : changes) {
    EXPECT_NE(c.to, nullptr) << seen.str();
    EXPECT_EQ((c.frame - 1) % (static_cast<int>(WanderGround::kIntervalS) * kFramesPerSecond), 0)
        << "a new target is chosen only every 4 s: " << seen.str();
  }
  EXPECT_GE(arrivals, static_cast<int>(changes.size()) - 1) << "it reaches each target it is sent to: " << seen.str();
  EXPECT_EQ(strayed, 0) << "a reached target is kept until the next choice";
  EXPECT_EQ(leftLate, 0) << "and a new choice sends it on at once: " << seen.str();
}

TEST(AnimalTimingTest, ARemovedTargetStopsTheWandererUntilTheNextChoiceSendsItToTheReplacement) {
  WanderGround g;
  CustomAI* ai = g.Wanderer({&g.east->transform()});
  g.scene.Step(kFramesPerSecond);  // frames 1 to 20; the first choice was made on frame 1
  ASSERT_EQ(ai->TargetDestination.Get(), &g.east->transform()) << "it starts out for the only marker";
  ASSERT_GT(rt::Magnitude(AgentOf(*ai).Velocity()), 1) << "and walks";

  g.scene.engine.Destroy(g.east);
  g.scene.Step(2);  // gone at the end of frame 21, dropped and replaced on frame 22
  ASSERT_EQ(ai->TargetsForAI.size(), 1u) << "the removed marker is replaced at once";
  rt::Transform* replacement = ai->TargetsForAI.front().Get();
  ASSERT_NE(replacement, nullptr);
  EXPECT_FALSE(ai->TargetDestination) << "the wanderer's target is gone";
  EXPECT_TRUE(AgentOf(*ai).isStopped) << "so it stops";
  const Vec3 haltedNear = ai->transform().Position();
  ASSERT_GT(AnimalScene::Flat(haltedNear, replacement->Position()), 1.5f) << "the fixture needs the replacement away";

  // The next choice falls 4 s after the first, on frame 81; until then it stands.
  g.scene.Step(4 * kFramesPerSecond - 22);
  EXPECT_FALSE(ai->TargetDestination) << "on frame 80 it has no target yet";
  EXPECT_LT(AnimalScene::Flat(ai->transform().Position(), haltedNear), 0.6f) << "and stands where it braked";
  g.scene.Step();
  EXPECT_EQ(ai->TargetDestination.Get(), replacement) << "4 s after the first choice it takes the replacement";
  const float before = AnimalScene::Flat(ai->transform().Position(), replacement->Position());
  g.scene.Seconds(2);
  const float after = AnimalScene::Flat(ai->transform().Position(), replacement->Position());
  EXPECT_TRUE(after < 0.6f || after < before - 3)
      << "and walks to it: " << before << " m away at the choice, " << after << " m 2 s later";
}

}  // namespace
