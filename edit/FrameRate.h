#pragma once

#include <cstdint>

namespace Edit {

// Frame rates as users see them (decimal numbers) and as scenes keep them (rate over scale), through the
// presets of the system configuration's section "FrameRate" (keys decimal rates, values "rate/scale").
namespace FrameRate {

struct Ratio {
  int32_t rate;
  int32_t scale;
};

// The key of the first preset whose value is exactly this pair, else rate / scale.
double toFps(int32_t rate, int32_t scale);
// The pair of the first preset whose key is exactly this number, else the number in millionths reduced by
// powers of ten.
Ratio fromFps(double fps);

}  // namespace FrameRate
}  // namespace Edit
