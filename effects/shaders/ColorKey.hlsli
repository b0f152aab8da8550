// The colour key's constants.
#include "../../media/shaders/Blend.hlsli"
#include "KeyBoundary.hlsli"

cbuffer constant0 : register(b0) {
  float3 key;  // Y, Cb, Cr
  int range;
  float3 len;
  float divide;
};
