#pragma once

#include <cstdint>

namespace Platform {

// n / d rounded to the nearest, halves away from zero (d > 0).
inline __int128 roundedQuotient(__int128 n, __int128 d) {
  return n >= 0 ? (2 * n + d) / (2 * d) : -((-2 * n + d) / (2 * d));
}

// The 100 ns time of sample index at the rate, and the index of the sample at a 100 ns time, both the nearest: an
// index comes back from its time.
inline int64_t sampleTime(int rate, int64_t index) {
  return static_cast<int64_t>(roundedQuotient(static_cast<__int128>(index) * 10000000, rate));
}
inline int64_t sampleIndex(int rate, int64_t time) {
  return static_cast<int64_t>(roundedQuotient(static_cast<__int128>(rate) * time, 10000000));
}

// A sound of so many samples at the rate lasts this long (100 ns), rounded up so that its count of samples is theirs;
// in 128 bits, for the caller to bound.
inline __int128 soundDuration(int rate, int64_t samples) {
  return (static_cast<__int128>(samples) * 10000000 + rate - 1) / rate;
}

}  // namespace Platform
