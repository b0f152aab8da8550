// The mask image placed, turned and scaled over the object: its luminance (of the premultiplied colour; its alpha
// is not read) is the mask value. Outside the mask the border colour gives 0.
#include "ClipCommon.hlsli"

cbuffer constant0 : register(b0) {
  float2 offset;
  float2 inverseMaskSize;
  float angleS;
  float angleC;
};
Texture2D<float4> texture0 : register(t0);
SamplerState sampler0 : register(s0);

float4 main(float4 position : SV_Position) : SV_Target {
  float2 q = position.xy + offset;
  float2 uv = float2(q.x * angleC + q.y * angleS, -q.x * angleS + q.y * angleC) * inverseMaskSize + 0.5;
  float4 c = texture0.SampleLevel(sampler0, uv, 0);
  return float4(0, 0, 0, dot(c.rgb, float3(0.299, 0.587, 0.114)));
}
