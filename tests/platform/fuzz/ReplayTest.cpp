// Every input kept from fuzzing the file readers (regressions/READER, the merged corpus in
// corpus/READER) and every seed (seeds/READER) read again through the same targets the
// fuzzers run, on every test run.

#include "ReaderTargets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(ReaderFuzzInputs, EveryKeptInputIsReadCleanly) {
  fuzz::PrepareReaders();
  for (const fuzz::ReaderTarget& target : fuzz::ReaderTargets()) {
    for (const char* kind : {"regressions", "seeds", "corpus"}) {
      for (const fs::path& file : FilesIn(fs::path(WR_FUZZ_DIR) / kind / target.name)) {
        std::ifstream in(file, std::ios::binary);
        const std::string input{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(target.run(input), "") << target.name << " reader, " << file;
      }
    }
  }
}

}  // namespace
