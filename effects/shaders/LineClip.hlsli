// The line clip, by the signed distance d from the line through the centre. BAND 0: the half plane where d is
// negative goes, with a soft edge length pixels wide centred on the line. BAND 1: the band along the line; a
// positive range keeps a band of that half-width whose edge fades inwards over length pixels; a negative one
// removes it, fading outwards.
#include "ClipCommon.hlsli"

cbuffer constant0 : register(b0) {
  float2 offset;
  float2 direction;
  float length;
  float range;
};

float4 main(float4 position : SV_Position) : SV_Target {
  float d = dot(position.xy + offset, direction);
#if BAND
  float s = sign(range);
  return float4(0, 0, 0, smoothStep01((range - abs(d) * s) / length));
#else
  return float4(0, 0, 0, smoothStep01((d + length * 0.5) / length));
#endif
}
