// Bright parts only: k = max(luma - threshold, 0) x ratio; colour x k up to limit, alpha min(k, 1).
#include "Common.hlsli"

cbuffer constant0 : register(b0) {
  float threshold;
  float ratio;
  float limit;
};
Texture2D<float4> texture0 : register(t0);

float4 main(float4 position : SV_Position) : SV_Target {
  float4 texel = loadTexel(texture0, int2(position.xy));
  float k = max(luma(texel.rgb) - threshold, 0) * ratio;
  return float4(min(texel.rgb * k, limit), min(k, 1));
}
