// Colour to e^(saturate(rgb) x base + 1); alpha kept.
#include "Common.hlsli"

cbuffer constant0 : register(b0) {
  float base;
};
Texture2D<float4> texture0 : register(t0);

float4 main(float4 position : SV_Position) : SV_Target {
  float4 texel = loadTexel(texture0, int2(position.xy));
  return float4(exp(saturate(texel.rgb) * base + 1), texel.a);
}
