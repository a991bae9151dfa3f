// `wildrun run SCENE --frames N`: loads one scene file (or a scene by name), runs it for a
// number of frames with a fixed frame time and prints its log; `--log FILE` also writes the
// run's events as JSON lines, one per log entry:
//   {"frame": 12, "time": 0.2, "kind": "scene", "text": "loaded MainMenu"}
// The run fails (exit status 1) when its input is refused before it starts, or when anything
// during it logged an entry of kind "error" (a scene that refused its configuration, say); a
// closing line on standard error then says why.
// `--timing FILE` writes how long the frames themselves took, outside the log (wall-clock
// figures would make two runs of one seed log differently):
//   {"frames": 1200, "simulated": 20.0, "play": 0.031}
// `play` is the wall time (s) spent in the frames after loading, pictures and traces left out.

#include "frontend/Bot.h"
#include "frontend/Commands.h"
#include "frontend/Flags.h"
#include "frontend/Pictures.h"
#include "frontend/RunSetup.h"
#include "frontend/Trace.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/datafile/Quote.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputSystem.h"
#include "platform/setup/StandardSystems.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace frontend {

namespace {

struct RunOptions {
  std::string scene;    // a scene file, or a scene name in the scenes folder
  int frames = 600;
  float dt = 1.0f / 60.0f;  // frame time (s)
  RunSetupOptions setup;
  std::string inputScript;  // scripted input for the run
  std::string botFile;      // a bot plan played alongside the script; empty: none
  std::string traceFile;    // the world's fingerprint after every frame; empty: none
  std::string timingFile;   // how long the frames took; empty: none
  bool untilVerdict = false;  // end with the frame in which the mission is completed or failed
  PictureOptions pictures;
};

int Run(const RunOptions& options) {
  // Bad input stops the run before anything is touched, with its one line.
  std::optional<rt::InputScript> script;
  if (!LoadInputScript(options.inputScript, script)) return kExitFailed;
  std::optional<BotPlan> bot;
  if (!LoadBotOption(options.botFile, bot)) return kExitFailed;
  RunSetup setup;
  if (!setup.Open(options.setup)) return kExitFailed;
  const std::string heading = "wildrun run " + options.scene +
                              (options.setup.level > 0 ? " level " + std::to_string(options.setup.level) : "") +
                              ", seed " + std::to_string(options.setup.seed) + ", frame time " +
                              std::to_string(options.dt) + " s";
  Trace trace;
  if (std::string why; !trace.Open(options.traceFile, heading, why)) {
    std::fprintf(stderr, "--trace: %s\n", why.c_str());
    return kExitFailed;
  }

  int status = kExitOk;
  {
    rt::EngineSettings engineSettings;
    engineSettings.seed = options.setup.seed;
    rt::Engine engine(engineSettings);
    rt::InstallStandardSystems(engine);
    setup.Configure(engine);
    // The first line names what makes the run: two logs of one seed and input must match.
    rt::LogEvent("run", heading);
    HandDownloadsOverOnFrames(engine, options.dt);

    // The script is handed over before the scene loads, so its first frame is already fed.
    if (script) engine.Get<rt::InputSystem>().Play(*script);
    if (bot) engine.Get<Bot>().Play(*bot);

    // A refused scene has already logged its line.
    if (setup.LoadScene(engine, options.scene)) {
      PictureTaker pictures(options.pictures);
      std::string whyNot;
      bool drawn = pictures.AfterFrame(engine, 0, whyNot);
      trace.AfterFrame(engine, 0);
      bool verdict = false;
      const int sink = options.untilVerdict ? rt::AddLogSink([&verdict](const rt::LogEntry& e) {
        if (e.kind == "mission" && (e.text.starts_with("completed level") || e.text.starts_with("failed level")))
          verdict = true;
      })
                                            : -1;
      int frame = 0;
      double simulated = 0;
      std::chrono::steady_clock::duration played{};
      while (frame < options.frames && drawn && !verdict) {
        const auto began = std::chrono::steady_clock::now();
        engine.Frame(options.dt);
        played += std::chrono::steady_clock::now() - began;
        simulated += options.dt;
        ++frame;
        trace.AfterFrame(engine, frame);
        if (pictures.Wanted()) drawn = pictures.AfterFrame(engine, frame, whyNot);
      }
      if (sink >= 0) rt::RemoveLogSink(sink);
      if (!options.timingFile.empty()) {
        std::ofstream timing(options.timingFile);
        timing << "{\"frames\": " << frame << ", \"simulated\": " << simulated
               << ", \"play\": " << std::chrono::duration<double>(played).count() << "}\n";
        if (!timing) std::fprintf(stderr, "wildrun run: --timing: cannot write %s\n", options.timingFile.c_str());
      }
      if (drawn && pictures.Wanted()) drawn = pictures.AtEnd(engine, frame, whyNot);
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
  return setup.Finish("run", status);
}

}  // namespace

void AddRunCommand(CLI::App& app, std::function<int()>& run) {
  auto* cmd = app.add_subcommand("run", "Load a scene, run it for a number of frames and print its log");
  auto options = std::make_shared<RunOptions>();
  cmd->add_option("scene", options->scene, "Scene file (or the name of a scene in the scenes folder)")->required();
  cmd->add_option("--frames", options->frames, "Frames to run")
      ->check(WholeNumber("a number of frames", 0, std::numeric_limits<int>::max()));
  cmd->add_option("--dt", options->dt, "Frame time in seconds")->check(PositiveSeconds("a frame time in seconds"));
  AddRunSetupOptions(*cmd, options->setup);
  AddInputScriptOption(*cmd, options->inputScript);
  AddBotOption(*cmd, options->botFile);
  cmd->add_flag("--until-verdict", options->untilVerdict,
               "End the run with the frame in which the mission is completed or failed (or after --frames)");
  cmd->add_option("--trace", options->traceFile, "Write the world's fingerprint after every frame to FILE")
      ->check(NonEmpty("a file name"));
  cmd->add_option("--timing", options->timingFile, "Write how long the frames took (not the loading) to FILE")
      ->check(NonEmpty("a file name"));
  AddPictureOptions(*cmd, options->pictures);
  cmd->callback([&run, options] { run = [options] { return Run(*options); }; });
}

}  // namespace frontend
