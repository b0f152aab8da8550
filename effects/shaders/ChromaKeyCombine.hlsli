// The image keyed by its key map (texture 1): weight the map's alpha (BOUNDARY: eaten r pixels into the
// surroundings), times min(1, max(x, transparent)); with colour correction the colour difference is pushed away
// from the key colour.
#include "ChromaKey.hlsli"

Texture2D<float4> image : register(t0);
Texture2D<float4> diffmap : register(t1);

float4 main(float4 position : SV_Position) : SV_Target {
  int2 p = int2(position.xy);
  float4 k = diffmap.Load(int3(p, 0));
  if (k.a < 0.001) return float4(0, 0, 0, 0);
  float4 c = image.Load(int3(p, 0));
  float w = k.a;
#if BOUNDARY
  w = max(0, 1 + range * (neighbourhoodAlpha(diffmap, p, range) * k.a * divide - 1));
#endif
  w *= min(1, max(k.x, transparent));
  float s = k.x * correct;
  if (s < 0.001 || s >= 1) return c * w;
  float y = luma(c.rgb / c.a);
  float2 key = float2(keyU, keyV);
  float2 uv = clamp((k.yz - key) / s + key, -0.5, 0.5);
  return float4(fromYCbCr(float3(y, uv)) * c.a * w, c.a * w);
}
