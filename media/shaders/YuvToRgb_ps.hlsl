// YUV to RGB: transform x (texel with w = 1, plus offset); the transform's rows are stored one after another.
#include "Common.hlsli"

cbuffer Constant : register(b0) {
  row_major float4x4 transform;
  float4 offset;
};
Texture2D<float4> texture0 : register(t0);

float4 main(float4 position : SV_Position) : SV_Target {
  float4 texel = loadTexel(texture0, int2(position.xy));
  return mul(transform, float4(texel.rgb, 1) + offset);
}
