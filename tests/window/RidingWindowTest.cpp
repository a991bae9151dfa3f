// `wildrun play` on the riding level in a virtual display (Xvfb): the mouse held down on the
// on-screen Gas button rides the player's bike, which the run's log reports, on a desktop
// where the keys are read too. Skipped where xvfb-run or xdotool is missing.

#include "window/MenuButtons.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

bool Installed(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// The rider's side: wait for the level's opening message, hold the mouse down on the Gas
// button until the log says the bike rolls, let go and end the run.
constexpr const char* kRider = R"(#!/bin/sh
wildrun=$1 log=$2 prefs=$3 x=$4 y=$5
wait_for() {  # wait_for TEXT: until the log has TEXT, at most 10 s
  for i in $(seq 100); do grep -qF "$1" "$log" 2>/dev/null && return 0; sleep 0.1; done
  echo "the log never showed $1" >&2; return 1
}
# The desktop's own libraries keep allocations to the end of the process (see PlayWindowTest).
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  "$wildrun" play GamePlay --level 5 --log "$log" --prefs "$prefs" >/dev/null &
pid=$!
window=$(timeout 5 xdotool search --sync --name '^Wildrun$' | head -1)
[ -n "$window" ] || { echo "no window" >&2; kill $pid; exit 3; }
wait_for '"kind":"message"' || { kill $pid; exit 4; }
sleep 0.6
grep -qF '"kind":"vehicle"' "$log" && { echo "the bike rolled before the button was pressed" >&2; kill $pid; exit 5; }
xdotool mousemove --window "$window" "$x" "$y" mousedown 1
wait_for 'PlayerBike rolls' || { kill $pid; exit 6; }
xdotool mouseup 1
kill -TERM $pid
wait $pid
)";

TEST(RidingWindow, HoldingTheOnScreenGasButtonRidesTheBike) {
  if (!Installed("xvfb-run") || !Installed("xdotool")) GTEST_SKIP() << "needs xvfb-run and xdotool";
  const fs::path folder = fs::temp_directory_path() / ("wr_ride_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::ofstream(folder / "rider.sh") << kRider;

  // Where the Gas button lies in the 1280x720 window, in xdotool's units (origin top-left).
  rt::Vec2 gas;
  {
    testsupport::BundledGame game;
    game.PlayLevel(5);
    gas = windowtests::WidgetCentre(game, "GasButton", {1280, 720});
  }
  ASSERT_FALSE(std::isnan(gas.x)) << "no Gas button on the riding level";

  const fs::path log = folder / "events.jsonl";
  const std::string command = "xvfb-run -a -s '-screen 0 1280x720x24' sh " + (folder / "rider.sh").string() + " " +
                              WR_WILDRUN + " " + log.string() + " " + (folder / "prefs").string() + " " +
                              std::to_string(static_cast<int>(gas.x)) + " " + std::to_string(static_cast<int>(720 - gas.y));
  const int status = std::system(command.c_str());
  std::stringstream events;
  events << std::ifstream(log).rdbuf();
  fs::remove_all(folder);

  const std::string text = events.str();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << text;
  EXPECT_NE(text.find(R"("kind":"vehicle","text":"PlayerBike rolls")"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("kind":"play","text":"window closed after)"), std::string::npos) << text;
}

}  // namespace
