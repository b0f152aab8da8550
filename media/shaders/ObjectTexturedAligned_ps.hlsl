// Textured quads placed on whole pixels at their own size, unrotated, at full opacity, without depth: each pixel
// is exactly one texel, so it is read as it is (no sampler, no derivatives, no footprint). The sampled form gives
// the same value there: its bilinear weights are 0 and 1 at texel centres.
#include "Object.hlsli"

Texture2D<float4> texture0 : register(t0);

float4 main(float4 position : SV_Position) : SV_Target {
  return texture0.Load(int3(int2(position.xy) + texelOffset, 0));
}
