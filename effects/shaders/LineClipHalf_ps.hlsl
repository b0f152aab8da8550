// The half plane: the side of the line through the centre where the signed distance is negative goes, with a soft
// edge length pixels wide centred on the line.
#include "ClipCommon.hlsli"

cbuffer constant0 : register(b0) {
  float2 offset;
  float2 direction;
  float length;
  float range;
};

float4 main(float4 position : SV_Position) : SV_Target {
  float d = dot(position.xy + offset, direction);
  return float4(0, 0, 0, smoothStep01((d + length * 0.5) / length));
}
