// `wildrun run SCENE --frames N`: loads one scene file (or a scene by name), runs it for a
// number of frames with a fixed frame time and prints its log; `--log FILE` also writes the
// run's events as JSON lines, one per log entry:
//   {"frame": 12, "time": 0.2, "kind": "scene", "text": "loaded MainMenu"}

#include "frontend/Commands.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/scene/SceneManager.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace frontend {

namespace {

struct RunOptions {
  std::string scene;    // a scene file, or a scene name in the scenes folder
  int frames = 600;
  float dt = 1.0f / 60.0f;  // frame time (s)
  std::string logFile;
  std::string prefsFolder;  // empty: the user's data folder
  uint64_t seed = rt::EngineSettings{}.seed;
  std::string assets;  // assets folder; empty: the default
};

int Run(const RunOptions& options) {
  if (!options.assets.empty()) rt::AssetFolders::SetRoot(options.assets);

  std::unique_ptr<rt::PreferenceStore> prefs;
  try {
    prefs = rt::PreferenceStore::Open(options.prefsFolder.empty() ? rt::PreferenceStore::DefaultFolder()
                                                                  : std::filesystem::path(options.prefsFolder));
  } catch (const rt::PrefsError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  rt::ScopedPlayerPrefs usePrefs(*prefs);

  std::ofstream eventLog;
  if (!options.logFile.empty()) {
    eventLog.open(options.logFile, std::ios::trunc);
    if (!eventLog) {
      std::fprintf(stderr, "%s: cannot be written\n", options.logFile.c_str());
      return 1;
    }
  }

  rt::SetLogEcho(rt::LogEcho::None);
  int sink = rt::AddLogSink([&eventLog](const rt::LogEntry& e) {
    std::printf("frame %4lld  t=%6.2fs  [%s] %s\n", static_cast<long long>(e.frame), e.time, e.kind.c_str(), e.text.c_str());
    if (eventLog.is_open()) {
      nlohmann::ordered_json line = {{"frame", e.frame}, {"time", e.time}, {"kind", e.kind}, {"text", e.text}};
      eventLog << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    }
  });

  int status = 0;
  {
    rt::EngineSettings settings;
    settings.seed = options.seed;
    rt::Engine engine(settings);
    rt::SceneManager& scenes = engine.Get<rt::SceneManager>();

    // A path loads that file, and later loads by name look beside it; a bare name is looked
    // up in the scenes folder.
    std::filesystem::path file = options.scene;
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) rt::AssetFolders::SetScenes(file.parent_path());
    else file = rt::SceneManager::SceneFile(options.scene);

    // Scripted input goes here: `--input SCRIPT.json` will hand the script to the input
    // layer (src/platform/input) before the scene loads, so its first frame is already fed.

    // A refused scene has already logged its line.
    if (!scenes.LoadSceneFile(file)) {
      status = 1;
    } else {
      engine.RunFrames(options.frames, options.dt);
      rt::LogEvent("run", "ran " + std::to_string(engine.FrameCount()) + " frames of " + engine.ActiveScene().name + ", " +
                              std::to_string(engine.ObjectCount()) + " objects");
    }
  }
  rt::RemoveLogSink(sink);
  rt::SetLogEcho(rt::LogEcho::Problems);
  return status;
}

}  // namespace

void AddRunCommand(CLI::App& app, std::function<int()>& run) {
  auto* cmd = app.add_subcommand("run", "Load a scene, run it for a number of frames and print its log");
  auto options = std::make_shared<RunOptions>();
  cmd->add_option("scene", options->scene, "Scene file (or the name of a scene in the scenes folder)")->required();
  cmd->add_option("--frames", options->frames, "Frames to run")->check(CLI::NonNegativeNumber);
  cmd->add_option("--dt", options->dt, "Frame time in seconds")->check(CLI::PositiveNumber);
  cmd->add_option("--log", options->logFile, "Write the run's events to FILE as JSON lines");
  cmd->add_option("--prefs", options->prefsFolder, "Folder of the preference store (default: the user's data folder)");
  cmd->add_option("--seed", options->seed, "Seed of the run's random numbers");
  cmd->add_option("--assets", options->assets, "Assets folder (scenes/, templates/)");
  cmd->callback([&run, options] { run = [options] { return Run(*options); }; });
}

}  // namespace frontend
