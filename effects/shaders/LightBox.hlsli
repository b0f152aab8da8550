// The box passes of the light effect: color float4, range int f, divide float.
#include "../../media/shaders/Common.hlsli"

cbuffer constant0 : register(b0) {
  float4 color;
  int range;
  float divide;
};
Texture2D<float4> image : register(t0);
