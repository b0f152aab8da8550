// Supersampled resize: output pixel p reads the texture at p x inverseRatio / size, averaging over the pixel's
// footprint when it covers 1.05 texels or more on an axis.
#include "Common.hlsli"

cbuffer constant0 : register(b0) {
  float2 inverseRatio;
};
Texture2D<float4> texture0 : register(t0);
SamplerState sampler0 : register(s0);

float4 main(float4 position : SV_Position) : SV_Target {
  uint width, height;
  texture0.GetDimensions(width, height);
  float2 size = float2(width, height);
  float2 uv = position.xy * inverseRatio / size;
  float2 footprint = inverseRatio / size;
  int2 n = spreadCount(abs(inverseRatio));
  if (n.x == 1 && n.y == 1) return texture0.SampleGrad(sampler0, uv, float2(footprint.x, 0), float2(0, footprint.y));
  return sampleSpread(texture0, sampler0, uv, float2(footprint.x, 0), float2(0, footprint.y), n);
}
