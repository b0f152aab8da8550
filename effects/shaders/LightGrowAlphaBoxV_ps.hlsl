// The growing form (output 2f taller): color x the mean alpha over rows y - 2f .. y of the image.
#include "LightBox.hlsli"

float4 main(float4 position : SV_Position) : SV_Target {
  int2 p = int2(position.xy);
  float sum = 0;
  for (int j = -2 * range; j <= 0; ++j) sum += loadTexel(image, p + int2(0, j)).a;
  return color * (sum * divide);
}
