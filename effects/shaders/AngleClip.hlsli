// The angle clip: removes the fan between the start and end edges, with soft edges range pixels wide and a soft
// limit towards the centre. WIDE 0: a fan of less than 180 degrees, whose removed part is convex (both edge
// distances positive); WIDE 1: a fan of 180 degrees or more, whose kept part is convex.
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
#if WIDE
  float a = smoothStep01((min(s, e) + range) / (2.0 * range)) * smoothStep01((l + limit) / limit);
#else
  float a = 1.0 - smoothStep01((range - max(s, e)) / (2.0 * range)) * smoothStep01((limit - l) / limit);
#endif
  return float4(0, 0, 0, a);
}
