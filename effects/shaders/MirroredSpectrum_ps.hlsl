// Spectrum bars mirrored about the horizontal middle: column i spreads up and down from the middle by the level
// of band i; the middle level always shows.
#include "WaveformCommon.hlsli"

float4 main(float4 position : SV_Position) : SV_Target {
  int i = columnOf(position.x);
  int j = levelOf(float(res.y) * abs(float(size.y) - 2.0 * position.y) / float(size.y));
  if (i < 0 || j < 0) return float4(0, 0, 0, 0);
  int n = int(valueAt(i) * vol * float(res.y));
  return j <= n ? color : float4(0, 0, 0, 0);
}
