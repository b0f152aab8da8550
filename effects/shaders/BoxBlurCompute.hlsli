// The compute form of a box pass: each invocation slides the window along its own lines (rows, or columns) with
// one running sum per line: add the position entering the window, write, subtract the one leaving it. The cost
// per texel does not depend on the radius, and no invocation waits for another (no group barriers, no shared
// memory): each line is its own sequential sum, exact in the fixed-point parts whatever the order.
//
// A vertical pass gives each invocation COLUMNS neighbouring columns. One column alone steps to a new row, and so
// to a new memory page, at every texel; on the software driver that made a vertical pass take about 1.7 times a
// horizontal one. Eight columns side by side share each row's page and cost about what a row does.
#include "BoxBlur.hlsli"

#define THREADS 8  // one vector of the software driver: each invocation runs a long loop of its own
#if AXIS == 0
#define COLUMNS 1
#else
#define COLUMNS 8
#endif

RWTexture2D<float4> target : register(u0);

// Window position m holds the texel m - shift of the across: the window of output k is positions k .. k + 2r.
Fixed position(int m, int across, int count, float bound) {
  return toFixed(axisTexel(m - windowShift(), across, count), bound);
}

[numthreads(THREADS, 1, 1)]
void main(uint3 id : SV_DispatchThreadID) {
  int lines = AXIS == 0 ? height : width;
  int first = int(id.x) * COLUMNS;
  if (first >= lines) return;
  int count = inputLength();
  int outCount = AXIS == 0 ? width : height;
  int span = 2 * range + 1;
  float bound = fixedBound(divide);
  // The last invocation's lines past the image repeat the last line: same values, written by the same invocation.
  int across[COLUMNS];
  Fixed window[COLUMNS];
  [unroll] for (int c = 0; c < COLUMNS; ++c) {
    across[c] = min(first + c, lines - 1);
    window[c] = fixedZero();
  }
  for (int m = 0; m < span - 1; ++m) {
    [unroll] for (int c = 0; c < COLUMNS; ++c) window[c] = addFixed(window[c], position(m, across[c], count, bound));
  }
  for (int k = 0; k < outCount; ++k) {
    [unroll] for (int c = 0; c < COLUMNS; ++c) {
      window[c] = addFixed(window[c], position(k + span - 1, across[c], count, bound));
#if AXIS == 0
      target[int2(k, across[c])] = fromFixed(window[c]) * divide;
#else
      target[int2(across[c], k)] = fromFixed(window[c]) * divide;
#endif
      window[c] = subFixed(window[c], position(k, across[c], count, bound));
    }
  }
}
