// The shared constants of the border blur passes.
#include "../../media/shaders/Common.hlsli"

cbuffer constant0 : register(b0) {
  int2 range;     // horizontal, vertical radius
  float2 divide;  // 1 / (2 range + 1)
};
