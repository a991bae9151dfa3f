/*
 * Carries command-line choices into a run and collects its outcome. CLI11 writes parsed values
 * into the variables bound by the Add functions, so those variables must still exist when the
 * command line is parsed. Open keeps the options, settings and navigation cache in the object, and
 * Configure hands them to the engine. The log sink that Open installs last updates the error count
 * and first error text that Finish reads, so Finish belongs after the last frame.
 */
#include "frontend/RunSetup.h"

#include "frontend/BotPlan.h"
#include "frontend/Commands.h"
#include "frontend/Flags.h"
#include "frontend/LevelOption.h"
#include "platform/ads/AdNetworkSettings.h"
#include "platform/app/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/datafile/Quote.h"
#include "platform/input/InputScript.h"
#include "platform/nav/NavMeshCache.h"
#include "platform/nav/NavSystem.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/scene/SceneManager.h"
#include "platform/web/Web.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace frontend {

void AddRunSetupOptions(CLI::App& command, RunSetupOptions& options) {
  // Parsing writes the seed only when --seed is given, so the engine's default has to be in place
  // beforehand.
  options.seed = rt::EngineSettings{}.seed;
  command.add_option("--log", options.logFile, "Write the run's events to FILE as JSON lines")->check(NonEmpty("a file name"));
  command.add_option("--prefs", options.prefsFolder, "Folder of the preference store (default: the user's data folder)")
      ->check(NonEmpty("a folder name"));
  command.add_option("--seed", options.seed, "Seed of the run's random numbers");
  command.add_option("--assets", options.assets, "Assets folder (scenes/, templates/)")->check(NonEmpty("a folder name"));
  // Each --set takes exactly one value, so in "--set a=1 scene" the word "scene" is left for a
  // positional argument. TakeAll keeps the values of repeated flags.
  command.add_option("--set", options.settings, "Application setting KEY=VALUE (repeatable); ads.KEY=VALUE sets the ad networks")
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  command.add_option("--nav-cache", options.navCache,
                     "Folder of baked navigation meshes, reused while the level is unchanged (default: the user's "
                     "cache folder; off: keep them in memory only)")
      ->check(NonEmpty("a folder name or off"));
  AddLevelOption(command, options.level);
}

void HandDownloadsOverOnFrames(rt::Engine& engine, float dt) {
  constexpr float kDownloadDelaySeconds = 0.5f;  // request to hand-over of a download
  // A dt of 0.02 gives 25 frames. A dt of 2 gives 0.25, which rounds to 0 and is raised to 1,
  // because 0 is the value used for real time.
  engine.Get<rt::WebSystem>().Settings().deliverAfterFrames =
      dt > 0 ? std::max(1, static_cast<int>(std::lround(kDownloadDelaySeconds / dt))) : 0;
}

void AddInputScriptOption(CLI::App& command, std::string& file) {
  command.add_option("--input", file, "Scripted input file (JSON) to play during the run")->check(NonEmpty("a file name"));
}

bool LoadInputScript(const std::string& file, std::optional<rt::InputScript>& script) {
  if (file.empty()) return true;
  try {
    // When Load throws, the assignment never happens and `script` keeps what it held.
    script = rt::InputScript::Load(file);
  } catch (const rt::InputScriptError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return false;
  }
  return true;
}

void AddBotOption(CLI::App& command, std::string& file) {
  command.add_option("--bot", file, "Bot plan file (JSON) to play during the run: taps shown buttons, hunts what it sees")
      ->check(NonEmpty("a file name"));
}

bool LoadBotOption(const std::string& file, std::optional<BotPlan>& plan) {
  if (file.empty()) return true;
  rt::FileError error;
  // Unlike LoadInputScript, a refused file leaves `plan` empty even if it held a plan before.
  plan = LoadBotPlan(file, error);
  if (!plan) std::fprintf(stderr, "%s\n", error.Line().c_str());
  return plan.has_value();
}

RunSetup::RunSetup() = default;

RunSetup::~RunSetup() {
  // sink_ stays -1 until the end of Open, so a setup that was refused leaves the log alone. The
  // sink captures `this` and must go before the members it writes to are destroyed.
  if (sink_ >= 0) {
    rt::RemoveLogSink(sink_);
    rt::SetLogEcho(rt::LogEcho::Problems);
  }
}

bool RunSetup::Open(const RunSetupOptions& options) {
  options_ = options;
  if (!options.assets.empty()) rt::AssetFolders::SetRoot(options.assets);
  // Stops at the first refused assignment. An assets root set above stays set.
  for (const std::string& assignment : options.settings) {
    if (auto problem = settings_.Assign(assignment)) {
      std::fprintf(stderr, "--set: %s\n", problem->c_str());
      return false;
    }
  }
  // The ad networks and the ads controller read their settings when they are made, which is
  // after this; "ads." keys belong to them alone.
  for (const auto& [key, value] : settings_.All()) {
    if (!key.starts_with(rt::kAdSettingPrefix)) continue;
    if (auto problem = rt::ApplyAdSetting(key, value)) {
      std::fprintf(stderr, "--set: %s\n", problem->c_str());
      return false;
    }
  }
  try {
    prefs_ = rt::PreferenceStore::Open(options.prefsFolder.empty() ? rt::PreferenceStore::DefaultFolder()
                                                                   : std::filesystem::path(options.prefsFolder));
  } catch (const rt::PrefsError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return false;
  }
  // Refers to *prefs_, so it is declared after prefs_ in the class and is destroyed first.
  usePrefs_ = std::make_unique<rt::ScopedPlayerPrefs>(*prefs_);
  // "off" becomes an empty path, which means no folder. A real folder of that name can still be
  // given as "./off".
  navCache_ = std::make_shared<rt::NavMeshCache>(options.navCache == "off" ? std::filesystem::path()
                                                 : options.navCache.empty() ? rt::NavMeshCache::DefaultFolder()
                                                                            : std::filesystem::path(options.navCache));

  if (!options.logFile.empty()) {
    // Opening empties an existing file, so this comes after the checks above: a refused setting or
    // preference store leaves an earlier log intact.
    eventLog_.open(options.logFile, std::ios::trunc);
    if (!eventLog_) {
      std::fprintf(stderr, "%s: expected a log file that can be written, found one that cannot (%s)\n",
                   rt::OneLine(options.logFile).c_str(), std::strerror(errno));
      return false;
    }
  }

  // The sink below prints every entry itself, so the log's own echo is turned off.
  rt::SetLogEcho(rt::LogEcho::None);
  // Errors are counted as they come, so the run's outcome can say what went wrong.
  // Each entry reaches the log file as it happens, so the file can be followed while the run
  // goes on and keeps everything up to a crash.
  sink_ = rt::AddLogSink([this](const rt::LogEntry& e) {
    // The count rises only for errors, and the old value is compared: after three errors errors_
    // is 3 and firstError_ still holds the first text.
    if (e.kind == "error" && errors_++ == 0) firstError_ = e.text;
    std::printf("frame %4lld  t=%6.2fs  [%s] %s\n", static_cast<long long>(e.frame), e.time, e.kind.c_str(), e.text.c_str());
    if (eventLog_.is_open()) {
      nlohmann::ordered_json line = {{"frame", e.frame}, {"time", e.time}, {"kind", e.kind}, {"text", e.text}};
      // Invalid UTF-8 in an entry is replaced; the default handler would throw from inside the
      // sink. The indent of -1 keeps each entry on one line.
      eventLog_ << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n' << std::flush;
    }
  });
  return true;
}

// Needs a successful Open first, since navCache_ is null until then.
void RunSetup::Configure(rt::Engine& engine) const {
  for (const auto& [key, value] : settings_.All()) rt::Application::CurrentSettings().Set(key, value);
  SelectLevel(engine, options_.level);
  engine.Get<rt::NavSystem>().SetCache(navCache_);
}

bool RunSetup::LoadScene(rt::Engine& engine, const std::string& scene) const {
  std::filesystem::path file = scene;
  std::error_code ec;
  // An existing file wins over a scene of the same name. With `ec`, a failed lookup counts as "not
  // a file" and does not throw.
  if (std::filesystem::is_regular_file(file, ec)) rt::AssetFolders::SetScenes(file.parent_path());
  else file = rt::SceneManager::SceneFile(scene);
  return engine.Get<rt::SceneManager>().LoadSceneFile(file).Ok();
}

int RunSetup::Finish(const char* command, int status) const {
  if (errors_ == 0) return status;
  // Pushes out the buffered entries so they appear ahead of the closing line when both streams
  // share a terminal.
  std::fflush(stdout);
  std::fprintf(stderr, "wildrun %s: failed: the run logged %zu error%s, the first: %s\n", command, errors_,
               errors_ == 1 ? "" : "s", rt::OneLine(firstError_).c_str());
  return kExitFailed;
}

}  // namespace frontend
