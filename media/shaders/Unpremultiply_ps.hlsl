// Premultiplied to straight alpha (colour divided by alpha; transparent stays 0).
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);

float4 main(float4 position : SV_Position) : SV_Target {
  float4 texel = loadTexel(texture0, int2(position.xy));
  return texel.a > 0 ? float4(texel.rgb / texel.a, texel.a) : float4(0, 0, 0, 0);
}
