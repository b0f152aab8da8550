// color x the mean of 1 - alpha over rows y - f .. y + f (outside counts as 1).
#include "LightBox.hlsli"

float4 main(float4 position : SV_Position) : SV_Target {
  int2 p = int2(position.xy);
  float sum = 0;
  for (int j = -range; j <= range; ++j) sum += 1 - loadTexel(image, p + int2(0, j)).a;
  return color * (sum * divide);
}
