// Every bundled level repeats itself: the same seed and frame time give the same world after
// every frame (the trace of fingerprints), whether the run is alone or shares the machine
// with a dozen others; another seed gives another run.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 300;

// The bundled levels: the gameplay scene's root objects named "Level" and a number.
std::vector<int> BundledLevels() {
  std::ifstream in(std::string(WR_ASSETS_DIR) + "/scenes/GamePlay.json");
  const nlohmann::json scene = nlohmann::json::parse(in);
  std::vector<int> levels;
  const std::regex name("Level([0-9]+)");
  for (const auto& object : scene.at("objects")) {
    std::smatch m;
    const std::string n = object.value("name", "");
    if (std::regex_match(n, m, name)) levels.push_back(std::stoi(m[1]));
  }
  return levels;
}

class Determinism : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("wr_determinism_" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Starts `wildrun run GamePlay --level N` writing the trace `name`; its output is dropped.
  pid_t Start(int level, const std::string& name, const std::string& seed = "24301") {
    const std::string trace = (folder_ / name).string();
    std::vector<std::string> args = {WR_WILDRUN, "run", "GamePlay", "--level", std::to_string(level),
                                     "--frames", std::to_string(kFrames), "--seed", seed, "--trace", trace,
                                     "--prefs", (folder_ / (name + "-prefs")).string(), "--nav-cache", "off"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, WR_WILDRUN, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }
  static void Wait(pid_t pid, const std::string& what) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << what << " did not run cleanly";
  }
  std::vector<std::string> Lines(const std::string& name) const {
    std::ifstream in(folder_ / name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // Empty when the traces agree; else the first line where they part.
  static std::string FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
      const std::string x = i < a.size() ? a[i] : "(end)";
      const std::string y = i < b.size() ? b[i] : "(end)";
      if (x != y) return "line " + std::to_string(i + 1) + ": " + x + " vs " + y;
    }
    return "";
  }
  fs::path folder_;
};

TEST_F(Determinism, EveryBundledLevelRepeatsItsTraceAloneAndSideBySideUnderLoad) {
#ifdef WR_SANITIZED
  GTEST_SKIP() << "the release build checks this; the sanitizers add nothing to it but time";
#endif
  const std::vector<int> levels = BundledLevels();
  ASSERT_GE(levels.size(), 5u);
  for (int level : levels) Wait(Start(level, "alone-" + std::to_string(level)), "level " + std::to_string(level));

  // Two more runs of every level at once, and one with another seed each.
  std::vector<std::pair<pid_t, std::string>> running;
  for (int level : levels) {
    for (const char* copy : {"a", "b"}) {
      const std::string name = std::string("loaded-") + copy + "-" + std::to_string(level);
      running.emplace_back(Start(level, name), name);
    }
    const std::string other = "seed-" + std::to_string(level);
    running.emplace_back(Start(level, other, "7"), other);
  }
  for (const auto& [pid, name] : running) Wait(pid, name);

  int seedsThatShow = 0;
  for (int level : levels) {
    SCOPED_TRACE("level " + std::to_string(level));
    const std::string n = std::to_string(level);
    const auto alone = Lines("alone-" + n);
    ASSERT_EQ(alone.size(), static_cast<size_t>(kFrames) + 2) << "a heading and one line per frame from 0";
    EXPECT_EQ(FirstDifference(alone, Lines("loaded-a-" + n)), "");
    EXPECT_EQ(FirstDifference(alone, Lines("loaded-b-" + n)), "");
    const auto other = Lines("seed-" + n);
    // Past the heading, which names the seed.
    if (!std::equal(alone.begin() + 1, alone.end(), other.begin() + 1, other.end())) ++seedsThatShow;
  }
  EXPECT_GT(seedsThatShow, 0) << "no bundled level's world depends on the seed";
}

}  // namespace
