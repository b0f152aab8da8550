// Each channel clamped to [0, alpha], so the premultiplied value stays valid.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);

float4 main(float4 position : SV_Position) : SV_Target {
  float4 texel = loadTexel(texture0, int2(position.xy));
  return min(texel.a, max(texel, 0));
}
