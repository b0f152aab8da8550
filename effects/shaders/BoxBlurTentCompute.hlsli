// The compute form of a tent pass: each invocation slides both windows along its own lines. The first box's sum
// entering the second window and the one leaving it are each the difference of two running sums of texels; per
// step, four texels are read (what those four running sums add) and one written, whatever the radii. Their
// differences are summed twice: once into the entering minus the leaving first sum, once more into the second
// window. Lines are given out as in the box passes (BoxBlurCompute.hlsli): one row per invocation, or eight
// neighbouring columns, which share each row's memory page.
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

// What a pair of running sums at places head and tail adds to their difference.
Fixed pairStep(int head, int tail, int across, int count, float bound) {
  return subFixed(toFixed(axisTexel(head, across, count), bound), toFixed(axisTexel(tail, across, count), bound));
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
  // entering: the first sum entering the second window (minus the one leaving it, where both are summed as
  // one); leaving: the one leaving; window: the second window's sum.
  Fixed entering[COLUMNS], window[COLUMNS];
#if MODE == 1
  Fixed leaving[COLUMNS];
#endif
  [unroll] for (int c = 0; c < COLUMNS; ++c) {
    across[c] = min(firstLine + c, lines - 1);
    entering[c] = fixedZero();
    window[c] = fixedZero();
  }
#if MODE == 0
  // The running sums' places: k and k - 2a - 1 (first sum k), k - 2b - 1 and k - 2a - 2b - 2 (first sum k - 2b -
  // 1). Before output 0 every place is before the line, and every first sum the window held is zero.
  for (int k = 0; k < outCount; ++k) {
    [unroll] for (int c = 0; c < COLUMNS; ++c) {
      entering[c] = addFixed(entering[c], subFixed(pairStep(k, k - 2 * a - 1, across[c], count, bound),
                                                   pairStep(k - 2 * b - 1, k - 2 * a - 2 * b - 2, across[c], count,
                                                            bound)));
      window[c] = addFixed(window[c], entering[c]);
      store(k, across[c], fromFixed(window[c]) * divide);
    }
  }
#else
  // The first sums' indices stop at the line's ends (MODE 2 repeats the edge sums there, MODE 1 counts them as
  // zero): a pair whose index stands still adds the same texel to both its running sums, which keeps their
  // difference. The steps start at k = -b - 1, where both windows' indices are held at first sum 0 (texels -a ..
  // a), and write from k = 0.
  for (int i = -a; i <= a; ++i) {
    [unroll] for (int c = 0; c < COLUMNS; ++c) {
      window[c] = addFixed(window[c], toFixed(axisTexel(i, across[c], count), bound));
    }
  }
  [unroll] for (int c = 0; c < COLUMNS; ++c) {
#if MODE == 1
    entering[c] = window[c];
    leaving[c] = window[c];
    window[c] = fixedZero();
#else
    // Entering and leaving are both first sum 0; the window's first sums -2b - 2 .. -2 all repeat it.
    window[c] = scaleFixed(window[c], uint(2 * b + 1));
#endif
  }
  int enterAt = 0, leaveAt = 0;  // the first sums the pairs stand at
  for (int k = -b - 1; k < outCount; ++k) {
    int enter = k + b, leave = k - b - 1;
    int enterNext = clamp(enter, 0, count - 1), leaveNext = clamp(leave, 0, count - 1);
    int enterTail = enterNext > enterAt ? enterNext - a - 1 : enterNext + a;
    int leaveTail = leaveNext > leaveAt ? leaveNext - a - 1 : leaveNext + a;
    enterAt = enterNext;
    leaveAt = leaveNext;
    [unroll] for (int c = 0; c < COLUMNS; ++c) {
      Fixed enterStep = pairStep(enterAt + a, enterTail, across[c], count, bound);
      Fixed leaveStep = pairStep(leaveAt + a, leaveTail, across[c], count, bound);
#if MODE == 1
      entering[c] = addFixed(entering[c], enterStep);
      leaving[c] = addFixed(leaving[c], leaveStep);
      Fixed added = enter < 0 || enter >= count ? fixedZero() : entering[c];
      Fixed taken = leave < 0 || leave >= count ? fixedZero() : leaving[c];
      window[c] = addFixed(window[c], subFixed(added, taken));
#else
      entering[c] = addFixed(entering[c], subFixed(enterStep, leaveStep));
      window[c] = addFixed(window[c], entering[c]);
#endif
    }
    if (k >= 0) {
      [unroll] for (int c = 0; c < COLUMNS; ++c) store(k, across[c], fromFixed(window[c]) * divide);
    }
  }
#endif
}
