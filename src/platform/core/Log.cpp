/*
 * Turns each logged line into one entry, echoes it to standard error if the echo level allows,
 * then passes it to the sinks in order. The sink list and echo level are shared by the whole
 * process, and LogCapture is itself just a sink that stores what it gets.
 */
#include "platform/core/Log.h"

#include "platform/core/Engine.h"

#include <cstdio>
#include <utility>

namespace rt {

namespace {
struct SinkSlot {
  int id;
  LogSink sink;
};
// Built on first use, so a sink can be added even during static initialisation.
std::vector<SinkSlot>& Sinks() {
  static std::vector<SinkSlot> sinks;
  return sinks;
}
int nextSinkId = 1;
LogEcho echo = LogEcho::Problems;
}  // namespace

void LogEvent(std::string_view kind, std::string_view text) {
  LogEntry entry;
  // With no engine, frame and time stay 0.
  if (Engine* engine = Engine::TryCurrent()) {
    entry.frame = engine->FrameCount();
    entry.time = engine->Time();
  }
  entry.kind = kind;
  entry.text = text;
  bool problem = kind == "error" || kind == "warning";
  if (echo == LogEcho::All || (echo == LogEcho::Problems && problem)) {
    // A string_view need not end in a null, so the lengths bound the output.
    std::fprintf(stderr, "[%.*s] %.*s\n", int(kind.size()), kind.data(), int(text.size()), text.data());
  }
  // A sink may add or remove sinks; iterate over the ones present when the entry was written.
  size_t count = Sinks().size();
  for (size_t i = 0; i < count && i < Sinks().size(); ++i) {
    // Called through a copy: a sink that removes itself or adds another would otherwise destroy or
    // move the function while it runs.
    LogSink sink = Sinks()[i].sink;
    sink(entry);
  }
}

void Log(std::string_view text) { LogEvent("log", text); }
void LogWarning(std::string_view text) { LogEvent("warning", text); }
void LogError(std::string_view text) { LogEvent("error", text); }

int AddLogSink(LogSink sink) {
  // Ids only count up, so removing an old id cannot hit a newer sink.
  int id = nextSinkId++;
  Sinks().push_back({id, std::move(sink)});
  return id;
}

void RemoveLogSink(int id) {
  auto& sinks = Sinks();
  for (auto it = sinks.begin(); it != sinks.end(); ++it) {
    if (it->id == id) {
      sinks.erase(it);
      return;
    }
  }
}

void SetLogEcho(LogEcho e) { echo = e; }

LogCapture::LogCapture() {
  // The sink holds this object's address, so the destructor must remove it.
  sink_ = AddLogSink([this](const LogEntry& e) { entries_.push_back(e); });
}

LogCapture::~LogCapture() { RemoveLogSink(sink_); }

std::vector<std::string> LogCapture::Lines(std::string_view kind) const {
  std::vector<std::string> lines;
  for (const auto& e : entries_) {
    if (kind.empty() || e.kind == kind) lines.push_back(e.text);
  }
  return lines;
}

bool LogCapture::Contains(std::string_view text) const {
  for (const auto& e : entries_) {
    if (e.text.find(text) != std::string::npos) return true;
  }
  return false;
}

size_t LogCapture::Count(std::string_view text) const {
  size_t n = 0;
  // Whole texts must match: "Saved" does not count "Saved game", though Contains would find it.
  for (const auto& e : entries_) n += e.text == text;
  return n;
}

}  // namespace rt
