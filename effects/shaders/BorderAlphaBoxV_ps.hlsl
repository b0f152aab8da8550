// The mean alpha over rows y - range.y .. y + range.y (zero outside), colour 0.
#include "BorderBlur.hlsli"

Texture2D<float4> image : register(t0);

float4 main(float4 position : SV_Position) : SV_Target {
  int2 p = int2(position.xy);
  float sum = 0;
  for (int j = -range.y; j <= range.y; ++j) sum += loadTexel(image, p + int2(0, j)).a;
  return float4(0, 0, 0, sum * divide.y);
}
