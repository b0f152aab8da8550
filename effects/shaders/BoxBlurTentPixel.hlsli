// The pixel form of a tent pass: each output texel sums the texels of its tent, each times the number of first
// sums of the second window that hold it.
#include "BoxBlurTent.hlsli"

float4 main(float4 position : SV_Position) : SV_Target {
  int2 p = int2(position.xy);
  int count = inputLength();
  int across = AXIS == 0 ? p.y : p.x;
  int k = AXIS == 0 ? p.x : p.y;
  int a = first, b = second;
  float bound = fixedBound(divideFirst * divideSecond);
  Fixed sum = fixedZero();
#if MODE == 0
  // Texel k - d lies in the first sums j = k - 2b .. k that reach back to it.
  int lo = max(k - 2 * a - 2 * b, 0), hi = min(k, count - 1);
  for (int i = lo; i <= hi; ++i) {
    int d = k - i;
    uint weight = uint(min(d, 2 * b) - max(0, d - 2 * a) + 1);
    sum = addFixed(sum, scaleFixed(toFixed(axisTexel(i, across, count), bound), weight));
  }
#else
  // The second window's first sums inside the line, lo .. hi; each holds the texels within a of it.
  int lo = max(k - b, 0), hi = min(k + b, count - 1);
#if MODE == 2
  // Outside the line the window repeats the edge sums: the first one `before` times more, the last `after`.
  int before = max(b - k, 0), after = max(k + b - count + 1, 0);
#endif
  for (int i = lo - a; i <= hi + a; ++i) {
    int weight = max(0, min(hi, i + a) - max(lo, i - a) + 1);
#if MODE == 2
    weight += (abs(i) <= a ? before : 0) + (abs(i - (count - 1)) <= a ? after : 0);
#endif
    sum = addFixed(sum, scaleFixed(toFixed(axisTexel(i, across, count), bound), uint(weight)));
  }
#endif
  return fromFixed(sum) * divideFirst * divideSecond;
}
