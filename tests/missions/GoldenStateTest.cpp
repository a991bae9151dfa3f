// A bundled level's state after a few seconds of play, against a fingerprint recorded from a
// build known to be right. Any change that moves the game by a bit (frame order, physics,
// navigation, animals, the random stream) shows here first. When the game is changed on
// purpose, the failure prints the new fingerprint to record.

#include "platform/core/WorldHash.h"
#include "support/BundledGame.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>

namespace {

std::string Hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%016" PRIx64, value);
  return text;
}

TEST(GoldenStateTest, TheHuntingLevelPlaysTheSameFramesAsTheRecordedBuild) {
  // Level 2: gazelles grazing, wandering and fleeing on the navigation mesh, the player's
  // character and the mission controller; 6 s of game time, fingerprinted every 2 s.
  constexpr uint64_t kRecorded[] = {0x500752e89e81c855, 0xfed1f1164ca63905, 0x9e18303d8d72dae7};
  testsupport::BundledGame game;
  ASSERT_NE(game.PlayLevel(2), nullptr);
  for (size_t i = 0; i < std::size(kRecorded); ++i) {
    game.RunFor(2.0f);
    const uint64_t now = rt::WorldHash(game.engine);
    EXPECT_EQ(Hex(now), Hex(kRecorded[i])) << "after " << 2 * (i + 1)
                                           << " s the level's state differs from the recorded build; if the game was "
                                              "changed on purpose, record the new fingerprint";
  }
}

}  // namespace
