// The compute form of a box pass: one work group per across, 256 invocations. The across's window positions
// (the output count plus 2r) are cut into 256 segments; the segment sums are scanned in shared memory, and each
// invocation then slides a window over its own segment with two running sums (positions before k and before
// k + 2r + 1), so the cost per texel does not depend on the radius.
#include "BoxBlur.hlsli"

#define THREADS 256

RWTexture2D<float4> target : register(u0);

groupshared uint4 prefixWhole[THREADS];
groupshared uint4 prefixHigh[THREADS];
groupshared uint4 prefixLow[THREADS];

Fixed loadPrefix(int i) {
  Fixed f;
  f.whole = prefixWhole[i];
  f.high = prefixHigh[i];
  f.low = prefixLow[i];
  return f;
}

void storePrefix(int i, Fixed f) {
  prefixWhole[i] = f.whole;
  prefixHigh[i] = f.high;
  prefixLow[i] = f.low;
}

// Window position m holds the texel m - shift of the across: the window of output k is positions k .. k + 2r.
Fixed position(int m, int across, int count, float bound) {
  return toFixed(axisTexel(m - windowShift(), across, count), bound);
}

[numthreads(THREADS, 1, 1)]
void main(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID) {
  int across = AXIS == 0 ? int(group.y) : int(group.x);
  int t = int(thread.x);
  int count = inputLength();
  int outCount = AXIS == 0 ? width : height;
  int span = 2 * range + 1;
  int positions = outCount + 2 * range;
  int segment = (positions + THREADS - 1) / THREADS;
  int begin = min(t * segment, positions);
  int end = min(begin + segment, positions);
  float bound = fixedBound();

  Fixed sum = fixedZero();
  for (int m = begin; m < end; ++m) sum = addFixed(sum, position(m, across, count, bound));
  storePrefix(t, sum);
  GroupMemoryBarrierWithGroupSync();
  // Inclusive scan of the segment sums (Hillis and Steele): entry t becomes the sum of segments 0 .. t.
  for (int offset = 1; offset < THREADS; offset <<= 1) {
    Fixed before = fixedZero();
    if (t >= offset) before = loadPrefix(t - offset);
    GroupMemoryBarrierWithGroupSync();
    sum = addFixed(sum, before);
    storePrefix(t, sum);
    GroupMemoryBarrierWithGroupSync();
  }
  if (begin >= outCount) return;

  // tail: the sum of positions before k; head: before k + span.
  Fixed tail = t > 0 ? loadPrefix(t - 1) : fixedZero();
  int p = begin + span;
  int u = p / segment;
  Fixed head = u > 0 ? loadPrefix(u - 1) : fixedZero();
  for (int m = u * segment; m < p; ++m) head = addFixed(head, position(m, across, count, bound));
  int last = min(begin + segment, outCount);
  for (int k = begin; k < last; ++k) {
    float4 value = fromFixed(subFixed(head, tail)) * divide;
#if AXIS == 0
    target[int2(k, across)] = value;
#else
    target[int2(across, k)] = value;
#endif
    tail = addFixed(tail, position(k, across, count, bound));
    head = addFixed(head, position(k + span, across, count, bound));
  }
}
