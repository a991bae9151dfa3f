// `wildrun play [SCENE]`: the game in a desktop window, in real time. The scene (default the
// main menu) runs on the engine's fixed-step clock with the measured frame time; each frame
// draws the 3D scene and then the widgets at the window's drawable size, which is also the
// event system's screen size and the main camera's picture size, so clicks land on what is
// drawn. Keyboard, mouse and wheel feed the input system; a click on a button presses it as a
// finger would; what sounds plays on the sound card. Esc, or a game controller's Start,
// pauses (time scale 0, sound held) and resumes. F1 shows and hides the developer overlay
// (PlayOverlay.h) over the frame (`--overlay` starts with it shown), F2 the debug lines over
// the scene: collider outlines, agents' paths, the animals' senses and whatever the game adds
// (`--debug-lines`); the game never sees F1 or F2. Closing the window ends the run (exit 0, or
// 1 when anything logged an error). With no display it says so in one line and exits 1. The
// log is printed, and written with `--log`, as for `wildrun run`.
//
// `--input FILE` plays a scripted input file as `wildrun run --input` does. While it plays,
// every frame takes the fixed frame time `--dt` and the screen keeps the size a headless run
// has, and the player's keys, mouse and controller (Esc included) do not reach the game, so
// the same script gives the same run, and the same log, as `wildrun run`; the window still
// shows each frame as it comes. Once its last event has been applied the player takes over in
// real time. `--frames N` ends the run after N frames (exit as for a closed window); a
// scripted run with `--frames` keeps the fixed frame time to its end. `--picture FRAME:FILE`
// writes the window's drawing of that frame (drawable size) to a PNG file. `--bot FILE` plays a
// playtest bot's plan (Bot.h) the same way, on the fixed frame time and with the player's
// devices held back, until its last step is over, so a person can watch it hunt.

#include "frontend/Bot.h"
#include "frontend/Commands.h"
#include "frontend/Flags.h"
#include "frontend/Pictures.h"
#include "frontend/PlayOverlay.h"
#include "frontend/RunSetup.h"
#include "animals/DebugLines.h"
#include "platform/audio/AudioSystem.h"
#include "platform/camera/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/datafile/Quote.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputSystem.h"
#include "platform/render/GlContext.h"
#include "platform/render/DebugLines.h"
#include "platform/render/Picture.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/debug/SceneLines.h"
#include "platform/render/ui/WidgetPainter.h"
#include "platform/setup/StandardSystems.h"
#include "platform/ui/EventSystem.h"
#include "platform/window/AudioOutput.h"
#include "platform/window/GameWindow.h"
#include "platform/window/WindowInput.h"

#include <SDL.h>

#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace frontend {

namespace {

struct PlayOptions {
  std::string scene = "MainMenu";  // a scene file, or a scene name in the scenes folder
  RunSetupOptions setup;
  std::string inputScript;  // scripted input for the run
  std::string botFile;      // a bot plan played in the run; empty: none
  float dt = 1.0f / 60.0f;  // frame time while the script plays (s)
  int frames = 0;           // frames to run; 0: until the window is closed
  std::vector<PictureRequest> pictures;
  bool overlay = false;  // start with the developer overlay shown
  bool lines = false;    // start with the debug lines shown
};

constexpr int kWindowWidth = 1280, kWindowHeight = 720;  // window units at start

// The shortest frame (s): the display's refresh period, 60 Hz when it does not say. Vsync
// already holds frames to it; this keeps a driver whose swap does not wait (a virtual
// display) from spinning as fast as it can.
double ShortestFrame() {
  SDL_DisplayMode mode;
  const int hz = SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
  return 1.0 / hz;
}

// Esc toggles between running and paused: time stands still and the sound is held. The time
// scale and the sound's own pause in force are kept for the resume.
class Pause {
 public:
  void Toggle(rt::Engine& engine) {
    rt::AudioSystem& audio = engine.Get<rt::AudioSystem>();
    paused_ = !paused_;
    if (paused_) {
      resumeScale_ = engine.TimeScale();
      audioWasPaused_ = audio.IsPaused();
      engine.SetTimeScale(0);
      audio.SetPaused(true);
      rt::LogEvent("play", "paused");
    } else {
      engine.SetTimeScale(resumeScale_);
      audio.SetPaused(audioWasPaused_);
      rt::LogEvent("play", "resumed");
    }
  }

 private:
  bool paused_ = false, audioWasPaused_ = false;
  float resumeScale_ = 1;
};

// The developer's views over the frame, toggled by keys the game never sees.
struct DevViews {
  PlayOverlay overlay;      // F1
  rt::SceneLines outlines;  // F2, with the game's own lines (rt::DebugLines)
  std::vector<game::DebugLine> animalLines;  // sight cones, headings, waypoints; kept for its storage

  // This frame's outlines and the animals' lines into `lines`.
  void GatherLines(rt::Engine& engine, rt::DebugLines& lines) {
    outlines.Add(engine, lines);
    animalLines.clear();
    game::AppendDebugLines(engine, animalLines);
    for (const game::DebugLine& line : animalLines) lines.Add(line.from, line.to, line.color);
  }
};

// Whether `event` is a press or release of `key`; `pressed` says which.
bool IsKey(const SDL_Event& event, SDL_Keycode key, bool& pressed) {
  if ((event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) || event.key.keysym.sym != key) return false;
  pressed = event.type == SDL_KEYDOWN && event.key.repeat == 0;
  return true;
}

// Handles the window's events; false once the window was closed. The player's devices reach
// the game only when `playerInput`; the developer's keys work either way.
bool PumpEvents(rt::Engine& engine, rt::GameWindow& window, Pause& pause, DevViews& views, bool playerInput) {
  rt::InputSystem& input = engine.Get<rt::InputSystem>();
  const glm::ivec2 windowSize = window.WindowSize(), drawable = window.DrawableSize();
  bool open = true;
  for (SDL_Event event; SDL_PollEvent(&event);) {
    if (event.type == SDL_QUIT) open = false;
    else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE && event.window.windowID == window.Id())
      open = false;
    else if (bool pressed = false; IsKey(event, SDLK_F1, pressed)) {
      if (pressed) views.overlay.SetShown(engine, !views.overlay.Shown());
    } else if (IsKey(event, SDLK_F2, pressed)) {
      rt::DebugLines& lines = rt::DebugLines::Of(engine);
      if (pressed) lines.SetShown(!lines.Shown());
    } else if (!playerInput && rt::IsPlayerInput(event))
      continue;
    else if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) {
      if (event.key.repeat == 0) pause.Toggle(engine);
    } else if (event.type == SDL_CONTROLLERBUTTONDOWN && event.cbutton.button == SDL_CONTROLLER_BUTTON_START) {
      pause.Toggle(engine);  // a controller's Start is its Esc
    } else if (!(event.type == SDL_KEYUP && event.key.keysym.sym == SDLK_ESCAPE)) {
      rt::FeedWindowEvent(event, input, windowSize, drawable);
    }
  }
  return open;
}

// Writes the window's drawing of `frame` for every picture asked of it; false with `whyNot`
// when a file cannot be written.
bool TakePictures(const std::vector<PictureRequest>& requests, int64_t frame, glm::ivec2 size, std::string& whyNot) {
  for (const PictureRequest& request : requests) {
    if (request.frame != frame) continue;
    if (!rt::WritePng(rt::ReadPixels(0, size.x, size.y), request.file, whyNot)) return false;
    std::fprintf(stderr, "picture of frame %lld: %s\n", static_cast<long long>(frame), request.file.c_str());
  }
  return true;
}

int Play(const PlayOptions& options) {
  std::optional<rt::InputScript> script;
  if (!LoadInputScript(options.inputScript, script)) return kExitFailed;
  std::optional<BotPlan> botPlan;
  if (!LoadBotOption(options.botFile, botPlan)) return kExitFailed;
  RunSetup setup;
  if (!setup.Open(options.setup)) return kExitFailed;

  std::string whyNot;
  std::unique_ptr<rt::GameWindow> window = rt::GameWindow::Create("Wildrun", kWindowWidth, kWindowHeight, whyNot);
  if (!window) {
    std::fflush(stdout);
    std::fprintf(stderr, "wildrun play: %s\n", rt::OneLine(whyNot).c_str());
    window.reset();
    SDL_Quit();
    return kExitFailed;
  }

  int status = kExitOk;
  // The game plays silently when there is no sound device.
  std::unique_ptr<rt::AudioOutput> sound = rt::AudioOutput::Open(whyNot);

  {
    // The engine ends before the window, while the context its GL objects belong to is current.
    rt::EngineSettings engineSettings;
    engineSettings.seed = options.setup.seed;
    rt::Engine engine(engineSettings);
    rt::InstallStandardSystems(engine);
    setup.Configure(engine);
    if (!sound) rt::LogWarning("wildrun play: " + whyNot + "; playing without sound");
    rt::InputSystem& input = engine.Get<rt::InputSystem>();
    rt::LogEvent("play", "wildrun play " + options.scene +
                             (options.setup.level > 0 ? " level " + std::to_string(options.setup.level) : "") +
                             ", seed " + std::to_string(options.setup.seed) +
                             (script || botPlan ? ", frame time " + std::to_string(options.dt) + " s while the script plays"
                                     : ", real time"));
    // The script is handed over before the scene loads, so its first frame is already fed,
    // and its frames repeat the headless run's, downloads included.
    if (script) input.Play(*script);
    Bot& bot = engine.Get<Bot>();
    if (botPlan) bot.Play(*botPlan);
    if (script || botPlan) HandDownloadsOverOnFrames(engine, options.dt);
    if (setup.LoadScene(engine, options.scene)) {
      Pause pause;
      DevViews views;
      if (options.overlay) views.overlay.SetShown(engine, true);
      rt::DebugLines& lines = rt::DebugLines::Of(engine);
      lines.SetShown(options.lines);
      double wallFrame = 0;  // s, between the last two frames shown
      rt::EventSystem& ui = engine.Get<rt::EventSystem>();
      const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
      const double shortestFrame = ShortestFrame();
      // Draws the frame into the window, takes the pictures due and shows it.
      auto draw = [&](int64_t frame) {
        const glm::ivec2 size = window->BeginDraw();
        rt::SceneRenderer& scene = rt::SceneRenderer::Of(engine);
        scene.Render(size.x, size.y);
        if (rt::Mat4 view; lines.Shown() && scene.LastView(view)) {
          views.GatherLines(engine, lines);
          lines.Draw(view, size.x, size.y);
        }
        rt::WidgetPainter::Of(engine).Paint(size.x, size.y);
        views.overlay.Draw(engine, wallFrame, size.x, size.y);
        const bool written = TakePictures(options.pictures, frame, size, whyNot);
        window->Present();
        return written;
      };
      bool drawn = draw(0);
      bool open = drawn;
      uint64_t last = SDL_GetPerformanceCounter();
      for (bool scripted = script.has_value() || botPlan.has_value(); open;) {
        // A script's frames are the headless run's: fixed time, the headless screen, no player.
        if (scripted && options.frames == 0 && !input.ScriptPlaying() && !bot.Playing()) {
          scripted = false;
          HandDownloadsOverOnFrames(engine, 0);
        }
        if (!PumpEvents(engine, *window, pause, views, !scripted)) break;
        if (!scripted) {
          // The screen is the drawable before the frame, so this frame's clicks are routed at it.
          const glm::ivec2 size = window->DrawableSize();
          ui.SetScreenSize(rt::Vec2(size));
          if (rt::Camera* camera = rt::Camera::Main()) {
            camera->pixelWidth = size.x;
            camera->pixelHeight = size.y;
          }
        }
        uint64_t now = SDL_GetPerformanceCounter();
        const double early = shortestFrame - static_cast<double>(now - last) / ticksPerSecond;
        if (early > 0.001) {
          SDL_Delay(static_cast<uint32_t>(early * 1000));
          now = SDL_GetPerformanceCounter();
        }
        wallFrame = static_cast<double>(now - last) / ticksPerSecond;
        const double frameTime = scripted ? options.dt : wallFrame;  // s
        engine.Frame(static_cast<float>(frameTime));
        last = now;
        if (sound) sound->Mix(engine.Get<rt::AudioSystem>(), frameTime);

        window->SetCursor(input.CursorLocked(), input.CursorVisible());
        drawn = draw(engine.FrameCount());
        open = drawn && (options.frames == 0 || engine.FrameCount() < options.frames);
      }
      views.overlay.ReleaseGl();
      lines.ReleaseGl();
      if (!drawn) {
        std::fflush(stdout);
        std::fprintf(stderr, "wildrun play: failed: no picture: %s\n", rt::OneLine(whyNot).c_str());
        status = kExitFailed;
      } else {
        rt::LogEvent("play", std::string(open ? "window closed" : "ended") + " after " + std::to_string(engine.FrameCount()) +
                                 " frames of " + engine.ActiveScene().name + ", " + std::to_string(engine.ObjectCount()) +
                                 " objects");
      }
    }
  }
  sound.reset();
  window.reset();
  SDL_Quit();
  return setup.Finish("play", status);
}

}  // namespace

void AddPlayCommand(CLI::App& app, std::function<int()>& run) {
  auto* cmd = app.add_subcommand("play", "Play a scene in a window, in real time (Esc pauses, closing the window ends it)");
  auto options = std::make_shared<PlayOptions>();
  cmd->add_option("scene", options->scene, "Scene file (or the name of a scene in the scenes folder; default MainMenu)");
  AddRunSetupOptions(*cmd, options->setup);
  AddInputScriptOption(*cmd, options->inputScript);
  AddBotOption(*cmd, options->botFile);
  cmd->add_option("--dt", options->dt, "Frame time in seconds while the input script or the bot plays")
      ->check(PositiveSeconds("a frame time in seconds"));
  cmd->add_option("--frames", options->frames, "End after this many frames (default: when the window is closed)")
      ->check(WholeNumber("a number of frames", 1, std::numeric_limits<int>::max()));
  AddPictureRequests(*cmd, options->pictures);
  cmd->add_flag("--overlay", options->overlay, "Start with the developer overlay (F1) shown");
  cmd->add_flag("--debug-lines", options->lines, "Start with the debug lines (F2) shown");
  cmd->callback([&run, options] { run = [options] { return Play(*options); }; });
}

}  // namespace frontend
