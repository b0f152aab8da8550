// The colour key's mask: alpha 1 unless all three of Y, Cb and Cr lie within len of the key (0 then).
#include "ColorKey.hlsli"

Texture2D<float4> image : register(t0);

float4 main(float4 position : SV_Position) : SV_Target {
  float4 c = image.Load(int3(position.xy, 0));
  if (c.a < 0.001) return float4(0, 0, 0, 0);
  float3 outside = abs(toYCbCr(c.rgb / c.a) - key) >= len ? float3(1, 1, 1) : float3(0, 0, 0);
  return float4(0, 0, 0, min(1, outside.x + outside.y + outside.z));
}
