// The pixel form of a box pass: each output texel sums its own window.
#include "BoxBlur.hlsli"

float4 main(float4 position : SV_Position) : SV_Target {
  int2 p = int2(position.xy);
  int count = inputLength();
  int across = AXIS == 0 ? p.y : p.x;
  int first = (AXIS == 0 ? p.x : p.y) - windowShift();
  int last = first + 2 * range;
#if MODE != 2
  // Texels outside the image add nothing.
  first = max(first, 0);
  last = min(last, count - 1);
#endif
  float bound = fixedBound(divide);
  Fixed sum = fixedZero();
  for (int i = first; i <= last; ++i) sum = addFixed(sum, toFixed(axisTexel(i, across, count), bound));
  return fromFixed(sum) * divide;
}
