// `wildrun autoplay`: every bundled playtest played headless, each as its own `wildrun run`
// (a fresh install: its own preference store), several side by side, and a table of what
// each was expected to do and did. A playtest may start with stored keys of its own (a level
// already open), written into that store before the run starts; one that names a bot hands its
// plan to the run in a file of its own in the work folder. The verdict of a playtest is
// the mission's: "won" when the log says the level was completed, "lost" when it failed,
// "none" when neither happened within its frames. A playtest may also name stored keys its
// run must leave behind (a gun unlocked in the shop, say), read from the run's own preference
// store once it has ended, and lines its log must show in order (back in the menu after the
// mission). The exit status is 1 when any verdict, key or line differs from the expected one
// or a run failed, so a script or CI can rely on it.

#include "frontend/Commands.h"
#include "frontend/Flags.h"
#include "frontend/Playtests.h"
#include "platform/datafile/Quote.h"
#include "platform/scene/SceneFile.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace frontend {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr float kFrameSeconds = 1.0f / 60;
constexpr int64_t kStartPictureFrame = 180;  // 3 s: after the opening fade

struct AutoplayOptions {
  std::string levels;    // "1,3-5"; empty: every level
  std::string pictures;  // folder for start and end pictures; empty: none
  int jobs = 0;          // runs side by side; 0: one per core
  std::string manifest;  // empty: playtests/Playtests.json in the assets folder
  std::string assets;
};

struct Result {
  std::string verdict = "none";
  int64_t frames = 0;
  double wallSeconds = 0;
  double playSeconds = 0;  // wall time of the frames alone (the run's --timing); 0: unknown
  int status = -1;
  std::string problem;  // the run's own failure line, if any
  std::string keys;     // the expected stored keys that differ, if any
  std::string missing;  // the first expected log line the run did not show, if any
};

// "1,3-5" → {1, 3, 4, 5}; false for anything else.
bool ParseLevels(const std::string& text, std::set<int>& out) {
  size_t at = 0;
  while (at <= text.size()) {
    const size_t comma = std::min(text.find(',', at), text.size());
    const std::string part = text.substr(at, comma - at);
    const size_t dash = part.find('-');
    try {
      size_t used = 0;
      const int first = std::stoi(part.substr(0, dash), &used);
      if (used != (dash == std::string::npos ? part.size() : dash) || first < 1) return false;
      int last = first;
      if (dash != std::string::npos) {
        const std::string tail = part.substr(dash + 1);
        last = std::stoi(tail, &used);
        if (used != tail.size() || last < first || last - first > 10000) return false;
      }
      for (int l = first; l <= last; ++l) out.insert(l);
    } catch (const std::exception&) {
      return false;
    }
    at = comma + 1;
  }
  return !out.empty();
}

// What the run's log says: the mission's verdict and how many frames ran.
void ReadLog(const fs::path& log, Result& result) {
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    const auto entry = nlohmann::json::parse(line, nullptr, false);
    if (!entry.is_object()) continue;
    const std::string kind = entry.value("kind", "");
    const std::string text = entry.value("text", "");
    if (kind == "mission" && text.starts_with("completed level")) result.verdict = "won";
    if (kind == "mission" && text.starts_with("failed level")) result.verdict = "lost";
    if (kind == "run" && text.starts_with("ran ")) result.frames = std::atoll(text.c_str() + 4);
    if (kind == "error" && result.problem.empty()) result.problem = text;
  }
}

// How long the run's frames took, loading left out.
void ReadTiming(const fs::path& file, Result& result) {
  std::ifstream in(file);
  const auto timing = nlohmann::json::parse(in, nullptr, false);
  if (timing.is_object() && timing.value("play", 0.0) > 0) result.playSeconds = timing.value("play", 0.0);
}

class Runner {
 public:
  Runner(const AutoplayOptions& options, fs::path work) : options_(options), work_(std::move(work)) {}

  pid_t Start(const Playtest& p) {
    const fs::path log = work_ / (p.name + ".jsonl");
    std::vector<std::string> args = {"wildrun", "run", p.scene, "--frames", std::to_string(p.frames),
                                     "--dt", std::to_string(kFrameSeconds), "--prefs", Prefs(p).string(),
                                     "--log", log.string(), "--timing", (work_ / (p.name + ".timing")).string()};
    if (p.level > 0) args.insert(args.end(), {"--level", std::to_string(p.level)});
    if (!p.toTheEnd) args.push_back("--until-verdict");
    if (!p.input.empty()) args.insert(args.end(), {"--input", p.input.string()});
    if (p.seed) args.insert(args.end(), {"--seed", std::to_string(*p.seed)});
    if (!p.bot.empty()) {
      // The plan was checked with the manifest; the run reads it from a file of its own.
      const fs::path bot = work_ / (p.name + ".bot.json");
      std::ofstream(bot) << p.bot;
      args.insert(args.end(), {"--bot", bot.string()});
    }
    if (!options_.assets.empty()) args.insert(args.end(), {"--assets", options_.assets});
    if (!options_.pictures.empty()) {
      // A level opens behind a fade of about two seconds: its start is pictured once the fade has
      // cleared (or at the run's last frame, whichever is sooner).
      const int64_t startFrame = std::min<int64_t>(kStartPictureFrame, p.frames);
      args.insert(args.end(), {"--picture", std::to_string(startFrame) + ":" +
                                                (fs::path(options_.pictures) / (p.name + "-start.png")).string(),
                               "--picture", "end:" + (fs::path(options_.pictures) / (p.name + "-end.png")).string()});
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string errors = (work_ / (p.name + ".stderr")).string();
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
  }

  fs::path Prefs(const Playtest& p) const { return work_ / (p.name + "-prefs"); }

 private:
  const AutoplayOptions& options_;
  fs::path work_;
};

// One line rewritten in place while the playtests run, on a terminal only.
class Progress {
 public:
  explicit Progress(size_t total) : total_(total), shown_(::isatty(STDOUT_FILENO) != 0) {}
  void Show(size_t done, const std::string& last) const {
    if (!shown_) return;
    constexpr int kWidth = 30;
    const int filled = total_ ? static_cast<int>(kWidth * done / total_) : kWidth;
    std::printf("\r\033[2Kautoplay [%s%s] %zu/%zu %s", std::string(static_cast<size_t>(filled), '#').c_str(),
                std::string(static_cast<size_t>(kWidth - filled), '.').c_str(), done, total_, last.c_str());
    std::fflush(stdout);
  }
  void Clear() const {
    if (!shown_) return;
    std::printf("\r\033[2K");
    std::fflush(stdout);
  }

 private:
  size_t total_;
  bool shown_;
};

int Autoplay(const AutoplayOptions& options) {
  if (!options.assets.empty()) rt::AssetFolders::SetRoot(options.assets);
  const fs::path manifest =
      options.manifest.empty() ? rt::AssetFolders::Root() / "playtests" / "Playtests.json" : fs::path(options.manifest);
  rt::FileError error;
  std::optional<std::vector<Playtest>> all = LoadPlaytests(manifest, error);
  if (!all) {
    std::fprintf(stderr, "%s\n", error.Line().c_str());
    return kExitFailed;
  }
  std::set<int> levels;
  if (!options.levels.empty() && !ParseLevels(options.levels, levels)) {
    std::fprintf(stderr, "wildrun autoplay: --levels: expected level numbers such as 1,3-5, found %s\n",
                 rt::Quote(options.levels).c_str());
    return kExitFailed;
  }
  std::vector<Playtest> chosen;
  for (const Playtest& p : *all)
    if (levels.empty() || levels.count(p.level)) chosen.push_back(p);
  if (chosen.empty()) {
    std::fprintf(stderr, "wildrun autoplay: no playtest in %s plays level %s\n", manifest.string().c_str(), options.levels.c_str());
    return kExitFailed;
  }
  std::error_code ec;
  if (!options.pictures.empty()) {
    fs::create_directories(options.pictures, ec);
    if (!fs::is_directory(options.pictures, ec)) {
      std::fprintf(stderr, "wildrun autoplay: --pictures: expected a folder that can be made, found %s\n",
                   rt::Quote(options.pictures).c_str());
      return kExitFailed;
    }
  }
  const fs::path work = fs::temp_directory_path() / ("wildrun-autoplay-" + std::to_string(::getpid()));
  fs::remove_all(work, ec);
  fs::create_directories(work);

  const int jobs = options.jobs > 0 ? options.jobs : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  Runner runner(options, work);
  Progress progress(chosen.size());
  std::vector<Result> results(chosen.size());
  std::map<pid_t, std::pair<size_t, Clock::time_point>> running;
  size_t next = 0, done = 0;
  const auto start = Clock::now();
  progress.Show(0, "");
  while (done < chosen.size()) {
    while (next < chosen.size() && static_cast<int>(running.size()) < jobs) {
      // The keys a playtest starts with go into its fresh store before the run opens it.
      const std::string seeded = WriteStoredKeys(chosen[next].prefs, runner.Prefs(chosen[next]));
      const pid_t pid = seeded.empty() ? runner.Start(chosen[next]) : -1;
      if (pid < 0) {
        results[next].problem = seeded.empty() ? "the run could not be started" : seeded;
        ++done;
      } else {
        running[pid] = {next, Clock::now()};
      }
      ++next;
    }
    if (running.empty()) continue;
    int status = 0;
    const pid_t pid = ::waitpid(-1, &status, 0);
    auto it = running.find(pid);
    if (it == running.end()) continue;
    const auto [index, began] = it->second;
    running.erase(it);
    Result& r = results[index];
    r.wallSeconds = std::chrono::duration<double>(Clock::now() - began).count();
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    ReadLog(work / (chosen[index].name + ".jsonl"), r);
    ReadTiming(work / (chosen[index].name + ".timing"), r);
    if (r.status != 0 && r.problem.empty()) {
      std::ifstream errors(work / (chosen[index].name + ".stderr"));
      std::getline(errors, r.problem);
      if (r.problem.empty()) r.problem = "the run ended with status " + std::to_string(r.status);
    }
    r.keys = CheckStoredKeys(chosen[index].expectKeys, runner.Prefs(chosen[index]));
    r.missing = FindMissingLogLine(chosen[index].expectLog, work / (chosen[index].name + ".jsonl"));
    progress.Show(++done, chosen[index].name);
  }
  progress.Clear();
  const double totalWall = std::chrono::duration<double>(Clock::now() - start).count();

  // The speed-up counts the whole run (start, loading, frames); the play figure only its frames.
  std::printf("%-5s  %-28s  %-8s  %-6s  %9s  %8s  %9s  %9s\n", "level", "playtest", "expected", "actual", "sim s",
              "wall s", "speed-up", "play");
  int differing = 0;
  double simulated = 0;
  for (size_t i = 0; i < chosen.size(); ++i) {
    const Playtest& p = chosen[i];
    const Result& r = results[i];
    const double sim = static_cast<double>(r.frames) * kFrameSeconds;
    simulated += sim;
    const bool ok = r.verdict == p.expect && r.status == 0 && r.keys.empty() && r.missing.empty();
    if (!ok) ++differing;
    // A playtest of the menu has no level of its own.
    const std::string level = p.level > 0 ? std::to_string(p.level) : "-";
    std::printf("%-5s  %-28s  %-8s  %-6s  %9.1f  %8.2f  %8.0fx  %8.0fx%s\n", level.c_str(), p.name.c_str(),
                p.expect.c_str(), r.verdict.c_str(), sim, r.wallSeconds, r.wallSeconds > 0 ? sim / r.wallSeconds : 0.0,
                r.playSeconds > 0 ? sim / r.playSeconds : 0.0, ok ? "" : "  <--");
    if (!r.problem.empty()) std::printf("       %s\n", rt::OneLine(r.problem).c_str());
    if (!r.keys.empty()) std::printf("       stored keys: %s\n", rt::OneLine(r.keys).c_str());
    if (!r.missing.empty()) std::printf("       the log never showed, in order: %s\n", rt::OneLine(r.missing).c_str());
  }
  std::printf("%zu playtests, %.1f simulated s in %.2f s with %d side by side\n", chosen.size(), simulated, totalWall,
              jobs);
  fs::remove_all(work, ec);
  if (differing > 0) {
    std::fflush(stdout);
    std::fprintf(stderr, "wildrun autoplay: failed: %d of %zu playtests did not end as expected\n",
                 differing, chosen.size());
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace

void AddAutoplayCommand(CLI::App& app, std::function<int()>& run) {
  auto* cmd = app.add_subcommand("autoplay", "Play every bundled playtest headless and print each verdict");
  auto options = std::make_shared<AutoplayOptions>();
  cmd->add_option("--levels", options->levels, "Only the playtests of these levels, e.g. 1,3-5")->check(NonEmpty("a list of levels"));
  cmd->add_option("--pictures", options->pictures, "Write a picture of each playtest's start and end into FOLDER")
      ->check(NonEmpty("a folder name"));
  cmd->add_option("--jobs", options->jobs, "Playtests run side by side (default: one per core)")
      ->check(WholeNumber("a number of runs", 1, 256));
  cmd->add_option("--manifest", options->manifest, "Playtest list (default: playtests/Playtests.json in the assets)")
      ->check(NonEmpty("a file name"));
  cmd->add_option("--assets", options->assets, "Assets folder (scenes/, templates/, playtests/)")->check(NonEmpty("a folder name"));
  cmd->callback([&run, options] { run = [options] { return Autoplay(*options); }; });
}

}  // namespace frontend
