// The waveform: column i shows sample i as a level (silence on the middle level, positive samples below it),
// joined to the next column's level, with the slopes to the neighbours' levels shaded by coverage.
#include "WaveformCommon.hlsli"

// Levels counted from the top for sample k.
int levelOfSample(int k) { return int(float(res.y) * (valueAt(k) * vol + 0.5)); }

// n / d, 0 where d is 0.
float ratio(float n, float d) { return d != 0.0 ? n / d : 0.0; }

float4 main(float4 position : SV_Position) : SV_Target {
  int i = columnOf(position.x);
  int j = levelOf(float(res.y) * position.y / float(size.y));
  if (i < 0 || j < 0) return float4(0, 0, 0, 0);
  int lp = levelOfSample(i - 1);
  int li = levelOfSample(i);
  int ln = levelOfSample(i + 1);
  int ln2 = levelOfSample(i + 2);
  if ((li <= j && j <= ln + 1) || (ln <= j && j <= li + 1)) return color;
  float a = 0.0;
  if (li <= j && j <= lp + 1) a = ratio(float(j - lp - 1), float(li - lp - 1));
  if (lp <= j && j <= li + 1) a = ratio(float(j - lp), float(li + 1 - lp));
  float before = a;
  if (ln2 <= j && j <= ln + 1) a = a + ratio(float(j - ln2), float(ln + 1 - ln2));
  if (ln <= j && j <= ln2 + 1) a = before + ratio(float(j - ln2 - 1), float(ln - ln2 - 1));
  return color * clamp(a, 0.0, 1.0);
}
