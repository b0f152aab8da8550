#pragma once

#include <cstdint>

namespace Media {

// Calls body(i) for i = 0 .. count - 1: in runs of eight, whose fixed trip count the compiler turns into vector
// code at the default optimisation level, then the rest one by one. Nothing past count is touched. The body
// should capture __restrict pointers by value so that the runs can be vectorised.
template <class Body>
inline void forEachSample(int32_t count, Body body) {
  int32_t i = 0;
  for (; i + 8 <= count; i += 8)
    for (int32_t k = 0; k < 8; ++k) body(i + k);
  for (; i < count; ++i) body(i);
}

}  // namespace Media
