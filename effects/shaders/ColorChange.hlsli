// A colour range replaced by another colour, weighted by the chroma key map (texture 1): inside the range
// (weight 0) the pixel takes the new colour difference and a luma in proportion to its own; outside (weight 1) it
// keeps its colour. BOUNDARY widens the replaced area by the boundary correction.
#include "../../media/shaders/Blend.hlsli"
#include "KeyBoundary.hlsli"

cbuffer constant0 : register(b0) {
  float afterY;
  float afterU;
  float afterV;
  float beforeY;
  float beforeU;
  float beforeV;
  int range;
  float divide;
  float correct;
};
Texture2D<float4> image : register(t0);
Texture2D<float4> keyMap : register(t1);

float4 main(float4 position : SV_Position) : SV_Target {
  int2 p = int2(position.xy);
  float4 c = image.Load(int3(p, 0));
  if (c.a < 0.001) return float4(0, 0, 0, 0);
  float4 k = keyMap.Load(int3(p, 0));
  float w = k.a;
#if BOUNDARY
  w = max(0, 1 + range * (neighbourhoodAlpha(keyMap, p, range) * k.a * divide - 1));
#endif
  float y = luma(c.rgb / c.a);
  float2 before = float2(beforeU, beforeV);
  float s = k.x * correct;
  float2 uv = (s > 0 && s < 1) ? clamp((k.yz - before) / s + before, -0.5, 0.5) : k.yz;
  float replaced = y * afterY / max(y, beforeY);
  float2 after = float2(afterU, afterV);
  float3 ycc = float3(replaced + w * (y - replaced), after + w * (uv - after));
  return float4(fromYCbCr(ycc) * c.a, c.a);
}
