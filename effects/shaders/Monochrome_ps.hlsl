// The stored colour moved toward one colour in YCbCr: c + level (yuv x alpha - c); alpha kept.
#include "../../media/shaders/Blend.hlsli"

cbuffer constant0 : register(b0) {
  float4 level;
  float3 yuv;
};
Texture2D<float4> image : register(t0);

float4 main(float4 position : SV_Position) : SV_Target {
  float4 c = image.Load(int3(position.xy, 0));
  float3 ycc = toYCbCr(c.rgb);
  ycc += level.xyz * (yuv * c.a - ycc);
  return float4(fromYCbCr(ycc), c.a);
}
