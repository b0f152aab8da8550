// RGB to YUV: transform x saturate(texel) + offset.
#include "Common.hlsli"

cbuffer Constant : register(b0) {
  row_major float4x4 transform;
  float4 offset;
};
Texture2D<float4> texture0 : register(t0);

float4 main(float4 position : SV_Position) : SV_Target {
  float4 texel = loadTexel(texture0, int2(position.xy));
  return mul(transform, saturate(texel)) + offset;
}
