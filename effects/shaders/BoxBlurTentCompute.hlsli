// The compute form of a tent pass: each invocation slides both windows along its own lines. Two pairs of running
// sums of texels give the first box's sum entering the second window and the one leaving it (each the difference
// of its pair), and the second window adds the one and takes away the other: four texel reads and one write per
// output, whatever the radii. Lines are given out as in the box passes (BoxBlurCompute.hlsli): one row per
// invocation, or eight neighbouring columns, which share each row's memory page.
#include "BoxBlurTent.hlsli"

#define THREADS 8
#if AXIS == 0
#define COLUMNS 1
#else
#define COLUMNS 8
#endif

RWTexture2D<float4> target : register(u0);

void store(int k, int across, float4 value) {
#if AXIS == 0
  target[int2(k, across)] = value;
#else
  target[int2(across, k)] = value;
#endif
}

[numthreads(THREADS, 1, 1)]
void main(uint3 id : SV_DispatchThreadID) {
  int lines = AXIS == 0 ? height : width;
  int firstLine = int(id.x) * COLUMNS;
  if (firstLine >= lines) return;
  int count = inputLength();
  int outCount = AXIS == 0 ? width : height;
  int a = first, b = second;
  float divide = divideFirst * divideSecond;
  float bound = fixedBound(divide);
  // The last invocation's lines past the image repeat the last line: same values, written by the same invocation.
  int across[COLUMNS];
  // The entering first sum is enterHead - enterTail, the leaving one leaveHead - leaveTail; window is the second
  // window's sum.
  Fixed enterHead[COLUMNS], enterTail[COLUMNS], leaveHead[COLUMNS], leaveTail[COLUMNS], window[COLUMNS];
  [unroll] for (int c = 0; c < COLUMNS; ++c) {
    across[c] = min(firstLine + c, lines - 1);
    enterHead[c] = fixedZero();
    enterTail[c] = fixedZero();
    leaveHead[c] = fixedZero();
    leaveTail[c] = fixedZero();
    window[c] = fixedZero();
  }
#if MODE == 0
  // Each running sum holds the texels up to its place: k, k - 2a - 1 (first sum k), k - 2b - 1, k - 2a - 2b - 2
  // (first sum k - 2b - 1). Before output 0 every place is before the line, and every first sum the window held
  // is zero.
  for (int k = 0; k < outCount; ++k) {
    [unroll] for (int c = 0; c < COLUMNS; ++c) {
      enterHead[c] = addFixed(enterHead[c], toFixed(axisTexel(k, across[c], count), bound));
      enterTail[c] = addFixed(enterTail[c], toFixed(axisTexel(k - 2 * a - 1, across[c], count), bound));
      leaveHead[c] = addFixed(leaveHead[c], toFixed(axisTexel(k - 2 * b - 1, across[c], count), bound));
      leaveTail[c] = addFixed(leaveTail[c], toFixed(axisTexel(k - 2 * a - 2 * b - 2, across[c], count), bound));
      window[c] = addFixed(window[c], subFixed(subFixed(enterHead[c], enterTail[c]),
                                               subFixed(leaveHead[c], leaveTail[c])));
      store(k, across[c], fromFixed(window[c]) * divide);
    }
  }
#else
  // The first sums' indices stop at the line's ends (MODE 2 repeats the edge sums there, MODE 1 counts them as
  // zero): a pair whose index stands still adds the same texel to both its sums, which keeps their difference.
  // The steps start at k = -b - 1, where both windows' indices are held at first sum 0 (texels -a .. a, from a
  // running sum of zero), and write from k = 0.
  for (int i = -a; i <= a; ++i) {
    [unroll] for (int c = 0; c < COLUMNS; ++c) {
      enterHead[c] = addFixed(enterHead[c], toFixed(axisTexel(i, across[c], count), bound));
    }
  }
  [unroll] for (int c = 0; c < COLUMNS; ++c) {
    leaveHead[c] = enterHead[c];
#if MODE == 2
    // The window's first sums -2b - 2 .. -2 all repeat first sum 0.
    window[c] = scaleFixed(enterHead[c], uint(2 * b + 1));
#endif
  }
  int entering = 0, leaving = 0;  // the first sums the pairs stand at
  for (int k = -b - 1; k < outCount; ++k) {
    int enter = k + b, leave = k - b - 1;
    int enterAt = clamp(enter, 0, count - 1), leaveAt = clamp(leave, 0, count - 1);
    int enterTailAt = enterAt > entering ? enterAt - a - 1 : enterAt + a;
    int leaveTailAt = leaveAt > leaving ? leaveAt - a - 1 : leaveAt + a;
    entering = enterAt;
    leaving = leaveAt;
    [unroll] for (int c = 0; c < COLUMNS; ++c) {
      enterHead[c] = addFixed(enterHead[c], toFixed(axisTexel(enterAt + a, across[c], count), bound));
      enterTail[c] = addFixed(enterTail[c], toFixed(axisTexel(enterTailAt, across[c], count), bound));
      leaveHead[c] = addFixed(leaveHead[c], toFixed(axisTexel(leaveAt + a, across[c], count), bound));
      leaveTail[c] = addFixed(leaveTail[c], toFixed(axisTexel(leaveTailAt, across[c], count), bound));
      Fixed added = subFixed(enterHead[c], enterTail[c]);
      Fixed taken = subFixed(leaveHead[c], leaveTail[c]);
#if MODE == 1
      if (enter < 0 || enter >= count) added = fixedZero();
      if (leave < 0 || leave >= count) taken = fixedZero();
#endif
      window[c] = addFixed(window[c], subFixed(added, taken));
    }
    if (k >= 0) {
      [unroll] for (int c = 0; c < COLUMNS; ++c) store(k, across[c], fromFixed(window[c]) * divide);
    }
  }
#endif
}
