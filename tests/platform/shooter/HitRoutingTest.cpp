// Weapon hits: the hit effect shows the impact, tells the game a noise was made, and offers
// the hit to every registered handler in order.

#include "platform/core/Engine.h"
#include "platform/shooter/HitEffect.h"
#include "platform/shooter/HitRouting.h"
#include "platform/shooter/ShooterEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The handlers capture this, so the object must stay where it is for as long as they can be
// called.
struct Handlers {
  std::vector<std::string> calls;
  Handlers() {
    // Each takes the hits on objects whose tag contains its word.
    for (const char* word : {"Head", "Quad", "Body"}) {
      rt::HitRouting::Current().Register(word, [this, word](const rt::WeaponHit& hit) {
        // Written before the tag is tested, so calls lists every offer, including those the
        // handler then declines by returning false.
        calls.push_back(std::string(word) + " " + hit.struck->tag + " " + std::to_string(static_cast<int>(hit.damage)));
        return rt::HitRouting::TagHas(hit.struck->tag, word);
      });
    }
  }
};

TEST(HitRoutingTest, EveryHandlerIsOfferedTheHitInRegistrationOrder) {
  rt::Engine engine;
  Handlers h;
  rt::GameObject* zone = engine.CreateObject("Zone");
  zone->tag = "QuadHead";
  // QuadHead contains Head and Quad but not Body, so the result is 2 although three handlers were
  // called: a claim does not end the round.
  EXPECT_EQ(rt::HitRouting::Current().Route({zone, nullptr, {}, {}, 25}), 2) << "two handlers claim it";
  EXPECT_EQ(h.calls, (std::vector<std::string>{"Head QuadHead 25", "Quad QuadHead 25", "Body QuadHead 25"}));

  h.calls.clear();
  // Registering under a word already in use swaps the handler. The new one is called second, where
  // the old Quad stood, not last.
  rt::HitRouting::Current().Register("Quad", [&](const rt::WeaponHit&) {
    h.calls.push_back("replaced");
    return false;
  });
  zone->tag = "Leg";
  EXPECT_EQ(rt::HitRouting::Current().Route({zone, nullptr, {}, {}, 5}), 0);
  EXPECT_EQ(h.calls, (std::vector<std::string>{"Head Leg 5", "replaced", "Body Leg 5"})) << "a replacement keeps its place";

  rt::HitRouting::Current().Unregister("Head");
  EXPECT_FALSE(rt::HitRouting::Current().IsRegistered("Head"));
  h.calls.clear();
  // The handlers read hit.struck without a check, so Route must return before calling them when
  // nothing was struck.
  EXPECT_EQ(rt::HitRouting::Current().Route({}), 0) << "a hit on nothing goes nowhere";
  EXPECT_TRUE(h.calls.empty());
}

TEST(HitRoutingTest, TheHitEffectShowsTheHitPostsItsNoiseThenRoutesTheDamage) {
  rt::Engine engine;
  Handlers h;
  std::vector<std::string> order;
  // This subscriber and the Order handler below write to the same list, which makes the sequence
  // of noise and damage visible.
  rt::ShooterEvents::Current().HitEffectShown.Subscribe([&](rt::GameObject* struck) { order.push_back("noise " + struck->name); });
  rt::HitEffect* effect = engine.CreateObject("Effects")->AddComponent<rt::HitEffect>();
  rt::GameObject* body = engine.CreateObject("Flank");
  body->tag = "Body";
  rt::HitRouting::Current().Register("Order", [&](const rt::WeaponHit& hit) {
    order.push_back("damage " + hit.struck->name);
    return false;
  });
  // The Body handler claims the hit; Head and Quad decline it, and Order returns false so that it
  // can watch without adding to the count.
  EXPECT_EQ(effect->Apply({body, nullptr, {1, 1, 0}, {0, 0, -1}, 40}), 1);
  EXPECT_EQ(order, (std::vector<std::string>{"noise Flank", "damage Flank"}));
  EXPECT_EQ(effect->ShownCount(), 1);
  EXPECT_NE(engine.Find("Impact"), nullptr) << "the impact marker is placed";
}

}  // namespace
