// The raised edge: walking both ways along the light direction, the alpha ahead less the alpha behind tells how
// the edge faces the light; that sum times depth brightens or darkens the straight colour. Fully transparent
// pixels are copied.
#include "../../media/shaders/Common.hlsli"

cbuffer constant0 : register(b0) {
  float2 step;
  float depth;
  int sampleNum;
};
Texture2D<float4> texture0 : register(t0);

float4 main(float4 position : SV_Position) : SV_Target {
  float4 c = texture0.Load(int3(int2(position.xy), 0));
  if (c.a < 0.001) return c;
  float3 rgb = c.rgb / c.a;
  float sum = 0.0;
  for (int k = 1; k <= sampleNum; ++k) {
    float2 forward = position.xy + step * k;
    float2 backward = position.xy - step * k;
    sum += loadTexel(texture0, int2(floor(forward))).a - loadTexel(texture0, int2(floor(backward))).a;
  }
  rgb = saturate(rgb + sum * depth);
  return float4(rgb * c.a, c.a);
}
