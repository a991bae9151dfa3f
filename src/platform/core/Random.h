#pragma once
// Seeded random numbers. One generator per engine; a test or a setting seeds it, and the
// same seed gives the same sequence on every machine (the generator and the mapping to
// ranges are our own, not the standard library's implementation-defined distributions).

#include <cstdint>

namespace rt {

class RandomSource {
 public:
  explicit RandomSource(uint64_t seed = 0x5EED) { Seed(seed); }
  void Seed(uint64_t seed);
  uint32_t NextU32();
  // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  int Range(int minInclusive, int maxExclusive);
  // Uniform float in [minInclusive, maxInclusive].
  float Range(float minInclusive, float maxInclusive);
  float Value01();  // uniform in [0, 1]

 private:
  uint64_t state_ = 0;
  uint64_t inc_ = 0;
};

// The current engine's generator, as the game uses it.
namespace Random {
int Range(int minInclusive, int maxExclusive);
float Range(float minInclusive, float maxInclusive);
float Value();
void InitState(uint64_t seed);
}  // namespace Random

}  // namespace rt
