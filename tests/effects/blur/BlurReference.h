#pragma once

#include <algorithm>

#include "effects/FilterTestSupport.h"

namespace kvtest {

// One box pass as the blur stage defines it, each output rounded as the GPU stores it in the format (the working
// format for -1; unless rounded is false): mode 0 grows the axis by 2r with the window x - 2r .. x, modes 1 and 2 keep it with x - r
// .. x + r; outside reads zero (modes 0, 1) or the nearest edge texel (mode 2).
inline CpuImage boxPassReference(const CpuImage& in, int r, int mode, bool vertical, bool rounded = true,
                                 int format = -1) {
  if (r <= 0) return in;
  CpuImage out(in.width + (mode == 0 && !vertical ? 2 * r : 0), in.height + (mode == 0 && vertical ? 2 * r : 0));
  const int count = int(vertical ? in.height : in.width);
  const int shift = mode == 0 ? 2 * r : r;
  const float divide = 1.0f / float(2 * r + 1);
  for (uint32_t y = 0; y < out.height; ++y) {
    for (uint32_t x = 0; x < out.width; ++x) {
      const int k = int(vertical ? y : x);
      double sum[4] = {0, 0, 0, 0};
      for (int j = 0; j <= 2 * r; ++j) {
        int i = k - shift + j;
        if (mode == 2) i = std::clamp(i, 0, count - 1);
        else if (i < 0 || i >= count) continue;
        const Rgba& t = vertical ? in.at(x, uint32_t(i)) : in.at(uint32_t(i), y);
        for (int c = 0; c < 4; ++c) sum[c] += t[c];
      }
      for (int c = 0; c < 4; ++c) {
        out.at(x, y)[c] = rounded ? quantizeIn(format < 0 ? workingFormat() : format, float(sum[c]) * divide) : float(sum[c] / (2 * r + 1));
      }
    }
  }
  return out;
}

// The four passes of the stage for horizontal and vertical radii h and v, stored in the format (as above).
inline CpuImage blurReference(const CpuImage& in, int h, int v, int mode, int format = -1) {
  CpuImage a = boxPassReference(in, v - v / 2, mode, true, true, format);
  a = boxPassReference(a, h - h / 2, mode, false, true, format);
  a = boxPassReference(a, v / 2, mode, true, true, format);
  return boxPassReference(a, h / 2, mode, false, true, format);
}

}  // namespace kvtest
