/*
 * Parses picture requests from the command line and draws them during a run. The option callbacks
 * fill the caller's structures, and PictureTaker works from its own copy of them. AfterFrame and
 * AtEnd pick the requests that are due and pass each to Draw, which renders off screen and writes
 * the PNG; the first failure ends the pass.
 */
#include "frontend/Pictures.h"

#include "platform/datafile/Quote.h"
#include "platform/render/GlContext.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/ui/WidgetPainter.h"

#include <charconv>
#include <cstdio>

namespace frontend {

namespace {

// True only when the whole text is a number within the limits. `value` may have been overwritten
// even when the answer is false.
bool WholeNumberIn(std::string_view text, int64_t lowest, int64_t highest, int64_t& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= lowest && value <= highest;
}

}  // namespace

void AddPictureRequests(CLI::App& command, std::vector<PictureRequest>& requests) {
  command
      .add_option_function<std::vector<std::string>>(
          "--picture",
          [&requests](const std::vector<std::string>& values) {
            for (const std::string& value : values) {
              // The first colon splits the value, so the file name may itself contain colons.
              const size_t colon = value.find(':');
              PictureRequest request;
              const bool atEnd = colon != std::string::npos && std::string_view(value).substr(0, colon) == "end";
              if (atEnd) request.frame = PictureRequest::kEnd;
              // Refuses a missing colon, a bad frame number and an empty file name: in "5:" the
              // colon is at 1 and the size is 2. A typed -1 is below the lowest frame, so kEnd can
              // only come from the word "end".
              if (colon == std::string::npos ||
                  (!atEnd && !WholeNumberIn(std::string_view(value).substr(0, colon), 0, INT32_MAX, request.frame)) ||
                  colon + 1 == value.size()) {
                throw CLI::ValidationError("--picture", "expected FRAME:FILE.png (a frame number from 0, or end, and a file name), found " +
                                                            rt::Quote(value));
              }
              request.file = value.substr(colon + 1);
              requests.push_back(request);
            }
          },
          "Write a PNG picture of the frame: FRAME:FILE.png (repeatable; frame 0 is the loaded scene, end the last)")
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

void AddPictureOptions(CLI::App& command, PictureOptions& options) {
  AddPictureRequests(command, options.requests);
  command.add_option_function<std::string>(
      "--size",
      [&options](const std::string& value) {
        const size_t x = value.find('x');
        int64_t w = 0, h = 0;
        if (x == std::string::npos || !WholeNumberIn(std::string_view(value).substr(0, x), 16, 8192, w) ||
            !WholeNumberIn(std::string_view(value).substr(x + 1), 16, 8192, h)) {
          throw CLI::ValidationError("--size", "expected WIDTHxHEIGHT in pixels (each from 16 to 8192), found " + rt::Quote(value));
        }
        // Stored only after both numbers have passed, so a refused size leaves the defaults
        // untouched.
        options.width = static_cast<int>(w);
        options.height = static_cast<int>(h);
      },
      "Picture size in pixels, WIDTHxHEIGHT (default 1280x720)");
}

PictureTaker::PictureTaker(const PictureOptions& options) : options_(options) {}

PictureTaker::~PictureTaker() {
  // The target's GL objects go before the context that holds them.
  target_.reset();
  gl_.reset();
}

bool PictureTaker::AfterFrame(rt::Engine& engine, int64_t frame, std::string& whyNot) {
  for (const PictureRequest& request : options_.requests)
    if (request.frame == frame && !Draw(engine, frame, request, whyNot)) return false;
  return true;
}

// kEnd is negative and matches no frame counted from 0, so these requests wait for this call;
// `frame` serves only the message.
bool PictureTaker::AtEnd(rt::Engine& engine, int64_t frame, std::string& whyNot) {
  for (const PictureRequest& request : options_.requests)
    if (request.frame == PictureRequest::kEnd && !Draw(engine, frame, request, whyNot)) return false;
  return true;
}

bool PictureTaker::Draw(rt::Engine& engine, int64_t frame, const PictureRequest& request, std::string& whyNot) {
  // The context and target are made for the first picture due, so a run without pictures needs no
  // GL. The target keeps its size and serves all later pictures.
  if (!gl_) {
    gl_ = rt::HeadlessGl::Create(whyNot);
    if (!gl_) return false;
    target_ = std::make_unique<rt::RenderTarget>(options_.width, options_.height);
  }
  // Made current for each picture, since the frames in between may have left another context
  // current.
  gl_->MakeCurrent();
  target_->Bind();
  rt::SceneRenderer::Of(engine).Render(options_.width, options_.height);
  // Painted after the scene so that the widgets lie on top.
  rt::WidgetPainter::Of(engine).Paint(options_.width, options_.height);
  if (!rt::WritePng(target_->Read(), request.file, whyNot)) return false;
  std::fprintf(stderr, "picture of frame %lld: %s\n", static_cast<long long>(frame), request.file.c_str());
  return true;
}

}  // namespace frontend
