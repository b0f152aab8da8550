// Red, green and blue sampled apart: each channel with the alpha at its own offset; the alpha is their mean.
// Mode 0 multiplies the colour by that alpha, mode 1 keeps it as sampled. The result is mixed with the unshifted
// texel by alpha.
#include "../../media/shaders/Common.hlsli"

cbuffer constant0 : register(b0) {
  float2 inverseSize;
  float2 offset;
  float2 offsetR;
  float2 offsetG;
  float2 offsetB;
  float alpha;
  int mode;
};
Texture2D<float4> image : register(t0);
SamplerState sampler0 : register(s0);

float4 main(float4 position : SV_Position) : SV_Target {
  float2 uv = (position.xy + offset) * inverseSize;
  float4 r = image.SampleLevel(sampler0, uv + offsetR, 0);
  float4 g = image.SampleLevel(sampler0, uv + offsetG, 0);
  float4 b = image.SampleLevel(sampler0, uv + offsetB, 0);
  float a = (r.a + g.a + b.a) / 3;
  float3 rgb = float3(r.r, g.g, b.b);
  if (mode == 0) rgb *= a;
  float4 plain = loadTexel(image, int2(position.xy) + int2(offset));
  return lerp(plain, float4(rgb, a), alpha);
}
