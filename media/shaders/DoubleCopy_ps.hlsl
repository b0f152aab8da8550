// Two sources into two targets at once.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);
Texture2D<float4> texture1 : register(t1);

struct Output {
  float4 target0 : SV_Target0;
  float4 target1 : SV_Target1;
};

Output main(float4 position : SV_Position) {
  int2 p = int2(position.xy);
  Output o;
  o.target0 = loadTexel(texture0, p);
  o.target1 = loadTexel(texture1, p);
  return o;
}
