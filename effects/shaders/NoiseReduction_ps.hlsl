// Thresholded smoothing: each neighbour in the square pulls a channel towards itself by their difference while it
// is within limit, by less up to twice the limit and not at all beyond; no pull exceeds the lower alpha of the
// two. Alpha stays, and fully transparent pixels are copied.
#include "../../media/shaders/Common.hlsli"

cbuffer constant0 : register(b0) {
  int range;
  float level;
  float limit;
};
Texture2D<float4> texture0 : register(t0);

float4 main(float4 position : SV_Position) : SV_Target {
  int2 p = int2(position.xy);
  float4 c = texture0.Load(int3(p, 0));
  if (c.a < 0.001) return c;
  float3 sum = float3(0, 0, 0);
  for (int j = -range; j <= range; ++j) {
    for (int i = -range; i <= range; ++i) {
      float4 n = loadTexel(texture0, p + int2(i, j));
      float3 delta = n.rgb - c.rgb;
      float3 size = abs(delta);
      float3 f = max(0.0, size - 2.0 * max(0.0, size - limit));
      f = min(f, min(c.a, n.a));
      sum += f * sign(delta);
    }
  }
  return float4(c.rgb + sum * level, c.a);
}
