/*
 * Gives each particle a reproducible sequence of values: the constructor mixes the index and the
 * object's layer and start into one 64-bit state, and next steps that state and scales it to the
 * 0..1 range.
 */
#include "effects/output/ParticleRandom.h"

namespace Effect {

namespace {

constexpr uint64_t kK1 = 0x137bd137bd137bd1ull;
constexpr uint64_t kK2 = 0x37bd137bd137bd13ull;
constexpr uint64_t kK3 = 0x7bd137bd137bd137ull;
constexpr uint64_t kK4 = 0xbd137bd137bd137bull;

}  // namespace

ParticleRandom::ParticleRandom(int64_t index, int32_t layer, int32_t start) {
  // (layer x 65536) XOR start as a 32-bit value, sign-extended; all arithmetic wraps.
  const uint32_t mixed = (static_cast<uint32_t>(layer) << 16) ^ static_cast<uint32_t>(start);
  const auto s = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(mixed)));
  const auto n = static_cast<uint64_t>(index);
  uint64_t x = n * 97553u + s * 135829u;
  x = ((x << 17) ^ x ^ kK1) + s;
  x = ((x >> 19) ^ x ^ kK2) + n;
  x = ((x << 41) ^ x ^ kK3) + s;
  x = ((x >> 47) ^ x ^ kK4) + n;
  x_ = x;
}

float ParticleRandom::next() {
  uint64_t x = x_;
  x = x * 97555u - (x / 135829u) * 135829u;
  x = (x << 17) ^ x ^ kK1;
  x = (x >> 19) ^ x ^ kK2;
  x = (x << 41) ^ x ^ kK3;
  x = (x >> 47) ^ x ^ kK4;
  x_ = x;
  // The remainder runs from 0 to 2^32 inclusive, so the value can reach exactly 1.
  return static_cast<float>(x % 4294967297ull) * (1.0f / 4294967296.0f);
}

}  // namespace Effect
