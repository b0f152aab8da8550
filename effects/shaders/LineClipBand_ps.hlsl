// The band along the line: a positive range keeps a band of that half-width whose edge fades inwards over length
// pixels; a negative one removes it, fading outwards.
#include "ClipCommon.hlsli"

cbuffer constant0 : register(b0) {
  float2 offset;
  float2 direction;
  float length;
  float range;
};

float4 main(float4 position : SV_Position) : SV_Target {
  float d = dot(position.xy + offset, direction);
  float s = sign(range);
  return float4(0, 0, 0, smoothStep01((range - abs(d) * s) / length));
}
