// The growing form (output 2f wider): the sum of the texels x - 2f .. x times divide.
#include "LightBox.hlsli"

float4 main(float4 position : SV_Position) : SV_Target {
  int2 p = int2(position.xy);
  float4 sum = float4(0, 0, 0, 0);
  for (int i = -2 * range; i <= 0; ++i) sum += loadTexel(image, p + int2(i, 0));
  return sum * divide;
}
