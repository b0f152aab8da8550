// A 4:2:0 picture's planes to RGB: luma at the pixel, chroma sampled (s0, linear and clamped) at its position.
#include "Common.hlsli"

Texture2D<float4> planeY : register(t0);
SamplerState sampler0 : register(s0);
#include "Yuv.hlsli"

float4 main(float4 position : SV_Position) : SV_Target {
  uint width, height;
  planeY.GetDimensions(width, height);
  float2 uv = position.xy / float2(width, height);
  return yuvToRgb(loadTexel(planeY, int2(position.xy)).r, planeCbCr.SampleLevel(sampler0, uv, 0).rg, 1);
}
