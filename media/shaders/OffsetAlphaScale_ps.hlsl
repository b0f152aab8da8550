// The texel at position + offset scaled by alpha; transparent outside the source.
#include "Common.hlsli"

cbuffer constant0 : register(b0) {
  float alpha;
  int2 offset;  // byte 4
};
Texture2D<float4> texture0 : register(t0);

float4 main(float4 position : SV_Position) : SV_Target {
  return loadTexel(texture0, int2(position.xy) + offset) * alpha;
}
