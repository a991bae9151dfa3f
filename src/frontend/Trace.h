#pragma once
// A run's trace: the world's fingerprint after every frame, one line each ("FRAME HASH",
// the hash as 16 hex digits), after a first line that names the run (scene, level, seed,
// frame time). Two runs that repeat each other write the same trace; the first line where
// two traces part is the first frame where their worlds differ, which a log of a few lines
// cannot show.

#include <cstdint>
#include <fstream>
#include <string>

namespace rt {
class Engine;
}

namespace frontend {

class Trace {
 public:
  // Opens `file` (nothing to do when empty) and writes `heading` as its first line; false
  // with `error` set when it cannot be written.
  bool Open(const std::string& file, const std::string& heading, std::string& error);
  // Writes the fingerprint of `engine`'s world after `frame` (0: the loaded scene).
  void AfterFrame(const rt::Engine& engine, int64_t frame);

 private:
  std::ofstream out_;
};

}  // namespace frontend
