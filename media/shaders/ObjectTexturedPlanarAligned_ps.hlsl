// ObjectTexturedAligned_ps for a 4:2:0 picture's planes: the luma read exactly, the half-size chroma sampled
// (s0, linear and clamped) at the pixel's texture coordinate as the sampled form does. Every pixel lies inside
// the picture, so its coverage is 1.
#include "Object.hlsli"

Texture2D<float4> texture0 : register(t0);
SamplerState sampler0 : register(s0);
#include "Yuv.hlsli"

float4 main(ObjectVertex input) : SV_Target {
  const float y = texture0.Load(int3(int2(input.position.xy) + texelOffset, 0)).r;
  return yuvToRgb(y, planeCbCr.SampleLevel(sampler0, input.uv, 0).rg, 1);
}
