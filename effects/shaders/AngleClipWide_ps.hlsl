// A fan of 180 degrees or more is removed: the part kept is convex.
#include "ClipCommon.hlsli"

cbuffer constant0 : register(b0) {
  float2 offset;
  float2 directionS;
  float2 directionE;
  float2 directionL;
  float range;
  float limit;
};

float4 main(float4 position : SV_Position) : SV_Target {
  float2 q = position.xy + offset;
  float s = dot(q, directionS);
  float e = dot(q, directionE);
  float l = dot(q, directionL);
  float a = smoothStep01((min(s, e) + range) / (2.0 * range)) * smoothStep01((l + limit) / limit);
  return float4(0, 0, 0, a);
}
