// color x the mean alpha over rows y - f .. y + f (zero outside).
#include "LightBox.hlsli"

float4 main(float4 position : SV_Position) : SV_Target {
  int2 p = int2(position.xy);
  float sum = 0;
  for (int j = -range; j <= range; ++j) sum += loadTexel(image, p + int2(0, j)).a;
  return color * (sum * divide);
}
