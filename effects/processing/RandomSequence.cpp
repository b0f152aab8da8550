/*
 * Produces a fixed sequence of numbers from a signed seed. The constructor mixes the seed through
 * multiply, shift-xor and pattern steps, and next advances the 64-bit state the same way and
 * reduces it.
 */
#include "effects/processing/RandomSequence.h"

namespace Effect {

namespace {

constexpr uint64_t kMultiplier = 97555;
constexpr uint64_t kModulus = 135829;
constexpr uint64_t kPattern1 = 0x137bd137bd137bd1ull;
constexpr uint64_t kPattern2 = 0x37bd137bd137bd13ull;
constexpr uint64_t kPattern3 = 0x7bd137bd137bd137ull;
constexpr uint64_t kPattern4 = 0xbd137bd137bd137bull;

}  // namespace

RandomSequence::RandomSequence(int64_t seed) {
  // Negative seeds become large unsigned values; all the arithmetic below wraps modulo 2^64.
  const auto s = static_cast<uint64_t>(seed);
  uint64_t x = s * kModulus;
  x = ((x << 17) ^ x ^ kPattern1) + s;
  x = (x >> 19) ^ x ^ kPattern2;
  x = ((x << 41) ^ x ^ kPattern3) + s;
  x = (x >> 47) ^ x ^ kPattern4;
  x_ = x;
}

uint64_t RandomSequence::next() {
  uint64_t x = x_;
  x = x * kMultiplier - (x / kModulus) * kModulus;
  x = (x << 17) ^ x ^ kPattern1;
  x = (x >> 19) ^ x ^ kPattern2;
  x = (x << 41) ^ x ^ kPattern3;
  x = (x >> 47) ^ x ^ kPattern4;
  x_ = x;
  // The remainder runs from 0 to 4294967296 inclusive, one value more than 32 bits hold; nextUnit
  // and startOffset scale it by 2^-32.
  return x % 4294967297ull;
}

}  // namespace Effect
