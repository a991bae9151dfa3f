#pragma once
// The debug log and the run's event log.
//
// Every line the game or the runtime writes is an entry: the frame and game time it was
// written at, a kind ("log" for the game's debug lines, "error", "warning", "scene", ...)
// and the text. Sinks receive each entry as it is written: the console echo, a JSON-lines
// file of the front end, and LogCapture, which tests read line by line.
// Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

struct LogEntry {
  int64_t frame = 0;
  double time = 0;  // game time (s)
  std::string kind;
  std::string text;
};

using LogSink = std::function<void(const LogEntry&)>;

// The game's debug log line (kind "log").
void Log(std::string_view text);
void LogWarning(std::string_view text);
void LogError(std::string_view text);
// An entry of any kind; the front end and later systems add their own kinds.
void LogEvent(std::string_view kind, std::string_view text);

// Sinks are called in the order they were added; the returned id removes one.
int AddLogSink(LogSink sink);
void RemoveLogSink(int id);
// Echo entries to standard error as "[kind] text" (on by default for errors and warnings).
enum class LogEcho { None, Problems, All };
void SetLogEcho(LogEcho echo);

// Collects entries while it lives.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogEntry>& Entries() const { return entries_; }
  // Texts of the entries, optionally of one kind only.
  std::vector<std::string> Lines(std::string_view kind = {}) const;
  bool Contains(std::string_view text) const;  // any entry whose text contains `text`
  size_t Count(std::string_view text) const;   // entries whose text equals `text`
  void Clear() { entries_.clear(); }

 private:
  int sink_ = 0;
  std::vector<LogEntry> entries_;
};

}  // namespace rt
