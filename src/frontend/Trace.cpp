/*
 * Writes a run's trace through a stream that is also the on/off switch: with an empty file name it
 * stays closed, and AfterFrame returns before computing a hash.
 */
#include "frontend/Trace.h"

#include "platform/core/WorldHash.h"
#include "platform/datafile/Quote.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace frontend {

bool Trace::Open(const std::string& file, const std::string& heading, std::string& error) {
  if (file.empty()) return true;
  out_.open(file, std::ios::trunc);
  if (!out_) {
    error = rt::OneLine(file) + ": expected a trace file that can be written, found one that cannot (" +
            std::strerror(errno) + ")";
    return false;
  }
  out_ << "# " << heading << '\n';
  return true;
}

void Trace::AfterFrame(const rt::Engine& engine, int64_t frame) {
  if (!out_.is_open()) return;
  char line[48];
  // The longest line needs 20 + 1 + 16 + 1 characters and a terminator, 39 bytes.
  std::snprintf(line, sizeof line, "%" PRId64 " %016" PRIx64 "\n", frame, rt::WorldHash(engine));
  out_ << line;
}

}  // namespace frontend
