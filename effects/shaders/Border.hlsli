// The border: the source alpha summed over a disc of radius range around the pixel, each tap weighted by how far
// inside the disc it lies, then shaped by a smooth step up to limit; the output is the colour times that value.
// DIRECT taps the pixels; otherwise the taps sample a reduced image by texture coordinates, step apart.
#include "ClipCommon.hlsli"
#include "../../media/shaders/Common.hlsli"

cbuffer constant0 : register(b0) {
  float4 color;
  float2 offset;
  float2 step;
  float2 ratio;
  int range;
  float inverseRange;
  float limit;
};
Texture2D<float4> texture0 : register(t0);
#if !DIRECT
SamplerState sampler0 : register(s0);
#endif

float4 main(float4 position : SV_Position) : SV_Target {
#if DIRECT
  int2 origin = int2(position.xy) + int2(offset);
#else
  float2 origin = position.xy * ratio + offset;
#endif
  float sum = 0.0;
  for (int j = -range; j <= range; ++j) {
    for (int i = -range; i < range; ++i) {
      float weight = 1.0 - min(1.0, sqrt(float(i * i + j * j)) * inverseRange);
      if (weight <= 0.0) continue;
#if DIRECT
      sum += loadTexel(texture0, origin + int2(i, j)).a * weight;
#else
      sum += texture0.SampleLevel(sampler0, origin + float2(i + range, j + range) * step, 0).a * weight;
#endif
    }
  }
  return color * smoothStep01(sum / limit);
}
