// `wildrun run SCENE --frames N`: loads one scene file (or a scene by name), runs it for a
// number of frames with a fixed frame time and prints its log; `--log FILE` also writes the
// run's events as JSON lines, one per log entry:
//   {"frame": 12, "time": 0.2, "kind": "scene", "text": "loaded MainMenu"}
// The run fails (exit status 1) when its input is refused before it starts, or when anything
// during it logged an entry of kind "error" (a scene that refused its configuration, say); a
// closing line on standard error then says why.

#include "frontend/Commands.h"
#include "frontend/Flags.h"
#include "frontend/LevelOption.h"
#include "frontend/Pictures.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/app/Application.h"
#include "platform/datafile/Quote.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputSystem.h"
#include "platform/scene/SceneManager.h"
#include "platform/setup/StandardSystems.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace frontend {

namespace {

struct RunOptions {
  std::string scene;    // a scene file, or a scene name in the scenes folder
  int frames = 600;
  float dt = 1.0f / 60.0f;  // frame time (s)
  std::string logFile;
  std::string prefsFolder;  // not given: the user's data folder
  uint64_t seed = rt::EngineSettings{}.seed;
  std::string assets;  // assets folder; not given: the default
  std::string inputScript;          // scripted input for the run
  std::vector<std::string> settings;  // key=value application settings
  int level = 0;                    // selected level number; 0 keeps the default
  PictureOptions pictures;
};

int Run(const RunOptions& options) {
  if (!options.assets.empty()) rt::AssetFolders::SetRoot(options.assets);

  // Bad input stops the run before anything is touched, with its one line.
  std::optional<rt::InputScript> script;
  if (!options.inputScript.empty()) {
    try {
      script = rt::InputScript::Load(options.inputScript);
    } catch (const rt::InputScriptError& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return kExitFailed;
    }
  }
  rt::Settings settings;
  for (const std::string& assignment : options.settings) {
    if (auto problem = settings.Assign(assignment)) {
      std::fprintf(stderr, "--set: %s\n", problem->c_str());
      return kExitFailed;
    }
  }

  std::unique_ptr<rt::PreferenceStore> prefs;
  try {
    prefs = rt::PreferenceStore::Open(options.prefsFolder.empty() ? rt::PreferenceStore::DefaultFolder()
                                                                  : std::filesystem::path(options.prefsFolder));
  } catch (const rt::PrefsError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return kExitFailed;
  }
  rt::ScopedPlayerPrefs usePrefs(*prefs);

  std::ofstream eventLog;
  if (!options.logFile.empty()) {
    eventLog.open(options.logFile, std::ios::trunc);
    if (!eventLog) {
      std::fprintf(stderr, "%s: expected a log file that can be written, found one that cannot (%s)\n",
                   rt::OneLine(options.logFile).c_str(), std::strerror(errno));
      return kExitFailed;
    }
  }

  rt::SetLogEcho(rt::LogEcho::None);
  // Errors are counted as they come, so the run's outcome can say what went wrong.
  size_t errors = 0;
  std::string firstError;
  int sink = rt::AddLogSink([&eventLog, &errors, &firstError](const rt::LogEntry& e) {
    if (e.kind == "error" && errors++ == 0) firstError = e.text;
    std::printf("frame %4lld  t=%6.2fs  [%s] %s\n", static_cast<long long>(e.frame), e.time, e.kind.c_str(), e.text.c_str());
    if (eventLog.is_open()) {
      nlohmann::ordered_json line = {{"frame", e.frame}, {"time", e.time}, {"kind", e.kind}, {"text", e.text}};
      eventLog << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    }
  });

  int status = kExitOk;
  {
    rt::EngineSettings engineSettings;
    engineSettings.seed = options.seed;
    rt::Engine engine(engineSettings);
    rt::InstallStandardSystems(engine);
    for (const auto& [key, value] : settings.All()) rt::Application::CurrentSettings().Set(key, value);
    rt::SceneManager& scenes = engine.Get<rt::SceneManager>();
    SelectLevel(engine, options.level);

    // A path loads that file, and later loads by name look beside it; a bare name is looked
    // up in the scenes folder.
    std::filesystem::path file = options.scene;
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) rt::AssetFolders::SetScenes(file.parent_path());
    else file = rt::SceneManager::SceneFile(options.scene);

    // The script is handed over before the scene loads, so its first frame is already fed.
    if (script) engine.Get<rt::InputSystem>().Play(*script);

    // A refused scene has already logged its line.
    if (scenes.LoadSceneFile(file)) {
      PictureTaker pictures(options.pictures);
      std::string whyNot;
      bool drawn = pictures.AfterFrame(engine, 0, whyNot);
      for (int frame = 1; frame <= options.frames && drawn; ++frame) {
        engine.Frame(options.dt);
        if (pictures.Wanted()) drawn = pictures.AfterFrame(engine, frame, whyNot);
      }
      if (!drawn) {
        std::fflush(stdout);
        std::fprintf(stderr, "wildrun run: failed: no picture: %s\n", rt::OneLine(whyNot).c_str());
        status = kExitFailed;
      } else {
        rt::LogEvent("run", "ran " + std::to_string(engine.FrameCount()) + " frames of " + engine.ActiveScene().name +
                                ", " + std::to_string(engine.ObjectCount()) + " objects");
      }
    }
  }
  rt::RemoveLogSink(sink);
  rt::SetLogEcho(rt::LogEcho::Problems);
  if (errors > 0) {
    std::fflush(stdout);
    std::fprintf(stderr, "wildrun run: failed: the run logged %zu error%s, the first: %s\n", errors, errors == 1 ? "" : "s",
                 rt::OneLine(firstError).c_str());
    status = kExitFailed;
  }
  return status;
}

}  // namespace

void AddRunCommand(CLI::App& app, std::function<int()>& run) {
  auto* cmd = app.add_subcommand("run", "Load a scene, run it for a number of frames and print its log");
  auto options = std::make_shared<RunOptions>();
  cmd->add_option("scene", options->scene, "Scene file (or the name of a scene in the scenes folder)")->required();
  cmd->add_option("--frames", options->frames, "Frames to run")
      ->check(WholeNumber("a number of frames", 0, std::numeric_limits<int>::max()));
  cmd->add_option("--dt", options->dt, "Frame time in seconds")->check(PositiveSeconds("a frame time in seconds"));
  cmd->add_option("--log", options->logFile, "Write the run's events to FILE as JSON lines")->check(NonEmpty("a file name"));
  cmd->add_option("--prefs", options->prefsFolder, "Folder of the preference store (default: the user's data folder)")
      ->check(NonEmpty("a folder name"));
  cmd->add_option("--seed", options->seed, "Seed of the run's random numbers");
  cmd->add_option("--assets", options->assets, "Assets folder (scenes/, templates/)")->check(NonEmpty("a folder name"));
  cmd->add_option("--input", options->inputScript, "Scripted input file (JSON) to play during the run")
      ->check(NonEmpty("a file name"));
  cmd->add_option("--set", options->settings, "Application setting KEY=VALUE (repeatable)")
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  AddLevelOption(*cmd, options->level);
  AddPictureOptions(*cmd, options->pictures);
  cmd->callback([&run, options] { run = [options] { return Run(*options); }; });
}

}  // namespace frontend
