// A transition mask from an image: black, with the alpha of the image's darkness between two limits, smoothed.
#include "Common.hlsli"

cbuffer constant0 : register(b0) {
  float limitMin;
  float limitMax;
  float2 scale;
};
Texture2D<float4> texture0 : register(t0);
SamplerState sampler0 : register(s0);

float4 main(float4 position : SV_Position, float2 texcoord : TEXCOORD) : SV_Target {
  float2 uv = (texcoord - 0.5) * scale + 0.5;
  float4 c = texture0.Sample(sampler0, uv);
  float darkness = 1 - luma(c.rgb);
  float range = limitMax - limitMin;
  // Equal limits make a hard edge rather than a division by zero.
  float m = range != 0 ? saturate((darkness - limitMin) / range) : (darkness >= limitMin ? 1.0 : 0.0);
  return float4(0, 0, 0, m * m * (3 - 2 * m));
}
