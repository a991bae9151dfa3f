// libFuzzer's entry into one reader target, chosen when the program is built (WR_FUZZ_TARGET).
// A problem the target reports stops the fuzzer like a crash, so the input is kept.

#include "ReaderTargets.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::PrepareReaders();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::ReaderTarget* target = fuzz::FindReaderTarget(WR_FUZZ_TARGET);
  const std::string problem = target->run({reinterpret_cast<const char*>(data), size});
  if (!problem.empty()) {
    std::fprintf(stderr, "%s reader: %s\n", target->name, problem.c_str());
    std::abort();
  }
  return 0;
}
