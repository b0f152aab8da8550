// The colour scaled by the source's alpha.
#include "Common.hlsli"

cbuffer Constant : register(b0) {
  float4 color;
};
Texture2D<float4> texture0 : register(t0);

float4 main(float4 position : SV_Position) : SV_Target {
  return color * loadTexel(texture0, int2(position.xy)).a;
}
