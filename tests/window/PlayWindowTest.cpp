// `wildrun play` in a virtual display (Xvfb), driven as a player would: a click on the main
// menu's Play button opens the level selection, Esc pauses, and ending the program through
// SDL's quit event (what closing the window sends) ends the run cleanly. A scripted run in the
// window logs what the same script logs headless, with or without pictures. Skipped where
// xvfb-run or xdotool is missing.

#include "window/MenuButtons.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (::access((fs::path(folder) / program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// The player's side of the run. Each step waits for the log to show the previous one took
// effect, so the script is as fast as the machine allows and fails at the step that broke.
constexpr const char* kPlayer = R"(#!/bin/sh
wildrun=$1 log=$2 prefs=$3 x=$4 y=$5
wait_for() {  # wait_for TEXT: until the log has TEXT, at most 5 s
  for i in $(seq 50); do grep -qF "$1" "$log" 2>/dev/null && return 0; sleep 0.1; done
  echo "the log never showed $1" >&2; return 1
}
# The window brings in the desktop's own libraries (D-Bus, the X and GL drivers), which keep
# allocations to the end of the process; under the sanitizer build the leak check would
# report them as the program's. Every other check of the sanitizer stays on.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  "$wildrun" play MainMenu --log "$log" --prefs "$prefs" >/dev/null &
pid=$!
window=$(timeout 5 xdotool search --sync --name '^Wildrun$' | head -1)
[ -n "$window" ] || { echo "no window" >&2; kill $pid; exit 3; }
wait_for '"display network initialised' || { kill $pid; exit 4; }
sleep 0.6
xdotool mousemove --window "$window" "$x" "$y" click 1
wait_for '"kind":"log","text":"0"' || { kill $pid; exit 5; }
xdotool key --window "$window" Escape
wait_for '"text":"paused"' || { kill $pid; exit 6; }
kill -TERM $pid
wait $pid
)";

TEST(PlayWindow, ClickKeyAndQuitInAVirtualDisplay) {
  if (!OnPath("xvfb-run") || !OnPath("xdotool")) GTEST_SKIP() << "needs xvfb-run and xdotool";
  const fs::path folder = fs::temp_directory_path() / ("wr_play_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::ofstream(folder / "player.sh") << kPlayer;

  // Where the Play button lies in the 1280x720 window, in xdotool's units (origin top-left).
  rt::Vec2 play;
  {
    testsupport::BundledGame game;
    game.Load("MainMenu");
    play = windowtests::WidgetCentre(game, "Play", {1280, 720});
  }
  ASSERT_FALSE(std::isnan(play.x)) << "no Play button in the menu";

  const fs::path log = folder / "events.jsonl";
  const std::string command = "xvfb-run -a -s '-screen 0 1280x720x24' sh " + (folder / "player.sh").string() + " " +
                              WR_WILDRUN + " " + log.string() + " " + (folder / "prefs").string() + " " +
                              std::to_string(static_cast<int>(play.x)) + " " + std::to_string(static_cast<int>(720 - play.y));
  const int status = std::system(command.c_str());
  std::stringstream events;
  events << std::ifstream(log).rdbuf();
  fs::remove_all(folder);

  EXPECT_EQ(status, 0) << events.str();
  const std::string text = events.str();
  const size_t selection = text.find(R"("kind":"log","text":"0")");  // the menu choosing level 1 as it opens
  const size_t paused = text.find(R"("kind":"play","text":"paused")");
  const size_t closed = text.find(R"("kind":"play","text":"window closed after)");
  EXPECT_NE(selection, std::string::npos) << text;
  EXPECT_NE(paused, std::string::npos) << text;
  EXPECT_NE(closed, std::string::npos) << text;
  EXPECT_LT(selection, paused);
  EXPECT_LT(paused, closed);
}

// The log file's lines without the front end's closing line, which names the command.
std::vector<std::string> GameLog(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (line.find(R"("kind":"run")") == std::string::npos && line.find(R"("kind":"play")") == std::string::npos)
      lines.push_back(line);
  }
  return lines;
}

TEST(PlayWindow, AScriptLogsTheSameInTheWindowHeadlessAndWithPictures) {
  if (!OnPath("xvfb-run")) GTEST_SKIP() << "needs xvfb-run";
  const fs::path folder = fs::temp_directory_path() / ("wr_script_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  // From the menu into level 1: it loads at about frame 220.
  const std::string script = std::string(WR_ASSETS_DIR) + "/playtests/MenuToFirstMission.json";
  const std::string common = " MainMenu --input " + script + " --frames 300 ";
  auto run = [&](const std::string& name, const std::string& command, const std::string& extra) {
    const fs::path log = folder / (name + ".jsonl");
    const std::string line = command + common + "--prefs " + (folder / (name + "-prefs")).string() + " --log " +
                             log.string() + " " + extra + " >/dev/null 2>" + (folder / (name + ".err")).string();
    const int status = std::system(line.c_str());
    std::stringstream errors;
    errors << std::ifstream(folder / (name + ".err")).rdbuf();
    EXPECT_EQ(status, 0) << name << ": " << errors.str();
    return GameLog(log);
  };
  const std::string wildrun = WR_WILDRUN;
  const auto headless = run("headless", wildrun + " run", "");
  const auto pictures = run("pictures", wildrun + " run", "--picture 250:" + (folder / "run-250.png").string());
  const auto window = run("window",
                          "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" SDL_AUDIODRIVER=dummy "
                          "xvfb-run -a -s '-screen 0 1280x720x24' " + wildrun + " play",
                          "--picture 250:" + (folder / "play-250.png").string());
  std::error_code missing;
  const bool windowPicture = fs::file_size(folder / "play-250.png", missing) > 0 && !missing;
  fs::remove_all(folder);

  ASSERT_FALSE(headless.empty());
  EXPECT_NE(std::find_if(headless.begin(), headless.end(),
                         [](const std::string& line) { return line.find("loaded GamePlay") != std::string::npos; }),
            headless.end())
      << "the script should reach level 1 within 300 frames";
  EXPECT_EQ(pictures, headless) << "pictures should not change the run";
  EXPECT_EQ(window, headless) << "the window should run the script as the headless run does";
  EXPECT_TRUE(windowPicture) << "the window should write its drawing of frame 250";
}

TEST(PlayWindow, WithoutADisplayItSaysSoInOneLine) {
  const fs::path folder = fs::temp_directory_path() / ("wr_nodisplay_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 " + std::string(WR_WILDRUN) +
                              " play --prefs " + (folder / "prefs").string() + " >/dev/null 2>" + (folder / "errors").string();
  const int status = std::system(command.c_str());
  std::stringstream read;
  read << std::ifstream(folder / "errors").rdbuf();
  fs::remove_all(folder);
  const std::string errors = read.str();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(errors.rfind("wildrun play: no display to open a window on (", 0), 0u) << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

}  // namespace
