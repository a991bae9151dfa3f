/*
 * Turns a 64-bit state into 32-bit draws, from which the integer and float ranges are computed.
 * Calls share that state, so adding or reordering a draw changes the results after it, and an
 * integer range may use up several draws or, when empty, none. The free functions forward to the
 * current engine's generator.
 */
#include "platform/core/Random.h"

#include "platform/core/Engine.h"

namespace rt {

// PCG32 (XSH RR): small state, good statistics, and fully specified output.
void RandomSource::Seed(uint64_t seed) {
  state_ = 0;
  inc_ = (seed << 1u) | 1u;
  NextU32();
  state_ += 0x853c49e6748fea9bULL ^ seed;
  NextU32();
}

uint32_t RandomSource::NextU32() {
  uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  auto rot = static_cast<uint32_t>(old >> 59u);
  // With rot at 0 the left shift would be by 32, which is undefined; the mask makes it 0, and both
  // halves are then the same value.
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int RandomSource::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  auto span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  // Rejection keeps every value equally likely.
  uint32_t limit = UINT32_MAX - (UINT32_MAX % span);
  // For a span of 6 the limit is 4294967292, a multiple of 6, so the top 4 of the 2^32 possible
  // draws are drawn again.
  uint32_t r;
  do {
    r = NextU32();
  } while (r >= limit);
  return static_cast<int>(static_cast<int64_t>(minInclusive) + r % span);
}

float RandomSource::Value01() { return static_cast<float>(NextU32() >> 8) / static_cast<float>((1u << 24) - 1); }

float RandomSource::Range(float minInclusive, float maxInclusive) {
  return minInclusive + (maxInclusive - minInclusive) * Value01();
}

namespace Random {
int Range(int minInclusive, int maxExclusive) { return Engine::Current().Rng().Range(minInclusive, maxExclusive); }
float Range(float minInclusive, float maxInclusive) { return Engine::Current().Rng().Range(minInclusive, maxInclusive); }
float Value() { return Engine::Current().Rng().Value01(); }
void InitState(uint64_t seed) { Engine::Current().Rng().Seed(seed); }
}  // namespace Random

}  // namespace rt
