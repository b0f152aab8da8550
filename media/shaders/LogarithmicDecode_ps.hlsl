// Colour back from the exponential encoding: (ln(rgb) - 1) x baseInverse; alpha kept.
#include "Common.hlsli"

cbuffer constant0 : register(b0) {
  float baseInverse;
};
Texture2D<float4> texture0 : register(t0);

float4 main(float4 position : SV_Position) : SV_Target {
  float4 texel = loadTexel(texture0, int2(position.xy));
  return float4((log(texel.rgb) - 1) * baseInverse, texel.a);
}
