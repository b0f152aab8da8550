// The colour key's mask with the keyed area eaten range pixels into its surroundings.
#include "ColorKey.hlsli"

Texture2D<float4> mask : register(t0);

float4 main(float4 position : SV_Position) : SV_Target {
  int2 p = int2(position.xy);
  float m = mask.Load(int3(p, 0)).a;
  if (m < 0.001) return float4(0, 0, 0, 0);
  return float4(0, 0, 0, max(0, 1 + range * (neighbourhoodAlpha(mask, p, range) * m * divide - 1)));
}
