#pragma once
// What `wildrun run` and `wildrun play` share: the flags that set a run up (`--log`,
// `--prefs`, `--seed`, `--assets`, `--set`, `--level`, `--nav-cache`) and the work they do around the engine:
// settings checked ("ads." keys set the ad networks, platform/ads/AdNetworkSettings.h), the
// preference store and the event log opened, every log entry printed and counted, the first
// scene loaded, and the closing line of a run that logged errors.
//
// Use: Open() before the engine exists (false: a one-line refusal is already on standard
// error), Configure() once it does, LoadScene(), frames, then Finish(). The setup outlives
// the engine, so whatever the engine logs while it ends still reaches the log.

#include "platform/app/Settings.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rt {
class Engine;
class InputScript;
class NavMeshCache;
class PreferenceStore;
class ScopedPlayerPrefs;
}  // namespace rt

namespace frontend {

struct BotPlan;

struct RunSetupOptions {
  std::string logFile;                // JSON lines of the run's events; empty: none
  std::string prefsFolder;            // not given: the user's data folder
  uint64_t seed = 0;                  // set from the engine's default by AddRunSetupOptions
  std::string assets;                 // assets folder; not given: the default
  std::vector<std::string> settings;  // key=value application settings
  int level = 0;                      // selected level number; 0 keeps the default
  std::string navCache;               // folder of baked navigation meshes; "off": memory only; empty: the user's cache folder
};

// Adds the shared flags to `command`.
void AddRunSetupOptions(CLI::App& command, RunSetupOptions& options);

// A run on the fixed frame time `dt` (s) repeats frame for frame, downloads (spoken lines)
// included: each is handed over half a second of frames after it was asked for. `dt` 0 goes
// back to real time, where a download is handed over as soon as it is done.
void HandDownloadsOverOnFrames(rt::Engine& engine, float dt);

// Adds `--input FILE`, the scripted input of a run, to `command`.
void AddInputScriptOption(CLI::App& command, std::string& file);
// Reads the script `file` names into `script` (nothing when `file` is empty); false after
// printing the file's one-line refusal.
bool LoadInputScript(const std::string& file, std::optional<rt::InputScript>& script);

// Adds `--bot FILE`, a playtest bot's plan (BotPlan.h) played during the run, to `command`.
void AddBotOption(CLI::App& command, std::string& file);
// Reads the plan `file` names into `plan` (nothing when `file` is empty); false after printing
// the file's one-line refusal.
bool LoadBotOption(const std::string& file, std::optional<BotPlan>& plan);

class RunSetup {
 public:
  RunSetup();
  ~RunSetup();
  RunSetup(const RunSetup&) = delete;
  RunSetup& operator=(const RunSetup&) = delete;

  // Checks the settings and opens the preference store and the log; false after printing
  // the refusal's one line.
  bool Open(const RunSetupOptions& options);
  // Applies the settings and the level to a freshly made engine.
  void Configure(rt::Engine& engine) const;
  // Loads `scene`, a scene file (later loads by name look beside it) or a scene name in the
  // scenes folder; false when it was refused (its line is already in the log).
  bool LoadScene(rt::Engine& engine, const std::string& scene) const;
  // The run's exit status: `status`, or kExitFailed with a closing line on standard error
  // naming `command` when anything logged an error.
  int Finish(const char* command, int status) const;

 private:
  RunSetupOptions options_;
  rt::Settings settings_;
  std::unique_ptr<rt::PreferenceStore> prefs_;
  std::unique_ptr<rt::ScopedPlayerPrefs> usePrefs_;
  std::shared_ptr<rt::NavMeshCache> navCache_;
  std::ofstream eventLog_;
  int sink_ = -1;
  size_t errors_ = 0;
  std::string firstError_;
};

}  // namespace frontend
