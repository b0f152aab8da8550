// The compute form of a box pass: one invocation per across (a row, or a column), which slides the window along
// its line with one running sum: add the position entering the window, write, subtract the one leaving it. The
// cost per texel does not depend on the radius, and no invocation waits for another (no group barriers, no shared
// memory): each line is its own sequential sum, exact in the fixed-point parts whatever the order.
#include "BoxBlur.hlsli"

#define THREADS 16

RWTexture2D<float4> target : register(u0);

// Window position m holds the texel m - shift of the across: the window of output k is positions k .. k + 2r.
Fixed position(int m, int across, int count, float bound) {
  return toFixed(axisTexel(m - windowShift(), across, count), bound);
}

[numthreads(THREADS, 1, 1)]
void main(uint3 id : SV_DispatchThreadID) {
  int across = int(id.x);
  if (across >= (AXIS == 0 ? height : width)) return;
  int count = inputLength();
  int outCount = AXIS == 0 ? width : height;
  int span = 2 * range + 1;
  float bound = fixedBound();
  Fixed window = fixedZero();
  for (int m = 0; m < span - 1; ++m) window = addFixed(window, position(m, across, count, bound));
  for (int k = 0; k < outCount; ++k) {
    window = addFixed(window, position(k + span - 1, across, count, bound));
#if AXIS == 0
    target[int2(k, across)] = fromFixed(window) * divide;
#else
    target[int2(across, k)] = fromFixed(window) * divide;
#endif
    window = subFixed(window, position(k, across, count, bound));
  }
}
