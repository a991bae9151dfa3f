#pragma once
// Asynchronous downloads.
//
// A download is started with rt::Web::Get(url) and finishes over later frames: the web
// system (a runtime System) drives every transfer a little in each frame's BeginFrame, on
// the main thread, so completion is always picked up on the main thread and a sequence can
// `co_await rt::WaitFor(request)`. A transfer that takes longer than its time-out fails.
// The response carries the HTTP status and the bytes; a transport failure carries an
// error text and status 0. Nothing here ever runs what it downloads.
//
// Real time (the default) hands a finished download over in the first frame after it
// finishes, so when that is depends on the network. A repeatable run (a fixed frame time,
// headless) sets `deliverAfterFrames`: a download then finishes exactly that many frames
// after the frame that asked for it. One that finished earlier waits; one still running by
// then holds that frame until it finishes or its time-out ends it, so the same input gives
// the same frames whatever the network's speed.

#include "platform/core/Engine.h"
#include "platform/core/Sequence.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

struct WebResponse {
  long status = 0;             // HTTP status; 0 when no response arrived
  std::vector<uint8_t> bytes;  // body
  std::string error;           // transport error (empty when a response arrived)
  // A response arrived with a 2xx status.
  bool Succeeded() const { return error.empty() && status >= 200 && status < 300; }
};

class WebRequest final : public AsyncOperation {
 public:
  explicit WebRequest(std::string url) : url_(std::move(url)) {}
  bool IsDone() const override { return done_; }
  float Progress() const override { return done_ ? 1.0f : progress_; }
  const std::string& Url() const { return url_; }
  const WebResponse& Response() const { return response_; }

 private:
  friend class WebSystem;
  std::string url_;
  WebResponse response_;
  bool done_ = false;      // handed over
  bool finished_ = false;  // the transfer has ended (handed over now or at `dueFrame_`)
  int64_t dueFrame_ = 0;   // with a set delivery: the frame that hands it over
  float progress_ = 0;
};

struct WebSettings {
  float timeoutSeconds = 10;  // whole transfer, wall-clock time
  float connectTimeoutSeconds = 5;
  int deliverAfterFrames = 0;  // frames from request to hand-over; 0: as soon as it is done
};

class WebSystem final : public System {
 public:
  WebSystem();
  ~WebSystem() override;
  int Order() const override { return -50; }  // after input, before the game's frame
  void BeginFrame(float unscaledDeltaTime) override;

  std::shared_ptr<WebRequest> Get(std::string url);
  WebSettings& Settings() { return settings_; }
  // Downloads not yet handed over.
  size_t ActiveTransfers() const;
  // Drives transfers until none is left or `maxSeconds` of wall-clock time pass, and hands
  // over what finished, due or not (tools, tests).
  void Drain(float maxSeconds);

 private:
  struct Impl;
  void Collect();             // ends the transfers that have finished
  void HandOver(bool early);  // hands finished downloads over (`early`: before they are due)

  std::unique_ptr<Impl> impl_;
  WebSettings settings_;
  int64_t frame_ = 0;  // frames begun
};

namespace Web {
// Starts a GET download on the current engine's web system.
std::shared_ptr<WebRequest> Get(std::string url);
// Percent-encodes `text` as a URL query value: every byte except A-Z a-z 0-9 - . _ ~ becomes
// %XX, so spaces, '&', '#', '?', '=' and non-ASCII text cannot change the request.
std::string EscapeQueryValue(std::string_view text);
}  // namespace Web

}  // namespace rt
