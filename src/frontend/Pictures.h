#pragma once
// Pictures of chosen frames of a run: `--picture FRAME:FILE.png` (repeatable; `end:FILE.png`
// for the run's last frame, however it ends) and `--size WxH`. A picture is the main camera's view with the widgets on top, drawn headless
// after the frame has ended. Drawing only reads the scene, and nothing about pictures goes
// into the run's log, so a run with pictures logs exactly what the same run without them does.

#include <CLI/CLI.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rt {
class Engine;
class HeadlessGl;
class RenderTarget;
}  // namespace rt

namespace frontend {

struct PictureRequest {
  static constexpr int64_t kEnd = -1;
  int64_t frame = 0;  // after this many frames; 0: the loaded scene before its first frame; kEnd: the last
  std::string file;   // PNG file to write
};

struct PictureOptions {
  std::vector<PictureRequest> requests;
  int width = 1280, height = 720;  // pixels
};

// Adds `--picture` and `--size` to `command`.
void AddPictureOptions(CLI::App& command, PictureOptions& options);
// Adds `--picture` alone, for a command whose pictures take the size of what it draws.
void AddPictureRequests(CLI::App& command, std::vector<PictureRequest>& requests);

// Takes the requested pictures of one run as its frames go by.
class PictureTaker {
 public:
  explicit PictureTaker(const PictureOptions& options);
  ~PictureTaker();
  bool Wanted() const { return !options_.requests.empty(); }
  // After frame `frame` of `engine`: writes the pictures due then, saying each path on standard
  // error. False, with `whyNot`, when drawing is not possible or a file cannot be written.
  bool AfterFrame(rt::Engine& engine, int64_t frame, std::string& whyNot);
  // After the run's last frame `frame`: the `end:` pictures.
  bool AtEnd(rt::Engine& engine, int64_t frame, std::string& whyNot);

 private:
  bool Draw(rt::Engine& engine, int64_t frame, const PictureRequest& request, std::string& whyNot);
  PictureOptions options_;
  std::unique_ptr<rt::HeadlessGl> gl_;
  std::unique_ptr<rt::RenderTarget> target_;
};

}  // namespace frontend
