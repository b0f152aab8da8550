#pragma once

#include <cstdint>

namespace Effect {

// The deterministic number sequence of the noise and shake effects: a 64-bit state with wrapping arithmetic and
// logical shifts, the same numbers on every run and platform for a seed.
class RandomSequence {
 public:
  // The seed is sign-extended to 64 bits.
  explicit RandomSequence(int64_t seed);
  // The next number, 0 .. 4294967296.
  uint64_t next();
  // The next number scaled to 0 .. 1.
  double nextUnit() { return static_cast<double>(next()) / 4294967296.0; }

 private:
  uint64_t x_;
};

}  // namespace Effect
