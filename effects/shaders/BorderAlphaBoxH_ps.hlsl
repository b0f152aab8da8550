// The mean alpha over columns x - range.x .. x + range.x (zero outside), colour 0.
#include "BorderBlur.hlsli"

Texture2D<float4> image : register(t0);

float4 main(float4 position : SV_Position) : SV_Target {
  int2 p = int2(position.xy);
  float sum = 0;
  for (int i = -range.x; i <= range.x; ++i) sum += loadTexel(image, p + int2(i, 0)).a;
  return float4(0, 0, 0, sum * divide.x);
}
