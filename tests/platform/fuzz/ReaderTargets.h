#pragma once
// The file readers as fuzz targets: each takes any bytes as a file's contents, reads them the
// way the game does and, when they are accepted, puts the result to work for a few frames.
// A target returns what went wrong ("" when nothing did): a crash or a hang is the fuzzer's to
// see, but an exception that escapes a reader or an error that is not one clean line is
// reported here. The fuzzer programs (FuzzMain.cpp, built by run-fuzz.sh with clang) and the
// replay test (ReplayTest.cpp, every build) call the same functions.

#include <span>
#include <string>
#include <string_view>

namespace fuzz {

struct ReaderTarget {
  const char* name;  // also the name of its folders under seeds/ and regressions/
  std::string (*run)(std::string_view input);
};

// scene, template, input, animator, settings.
std::span<const ReaderTarget> ReaderTargets();
const ReaderTarget* FindReaderTarget(std::string_view name);

// Points the readers at the bundled assets and at the fuzz templates; once per process.
void PrepareReaders();

}  // namespace fuzz
