// The sum of the texels x - f .. x + f (zero outside) times divide.
#include "LightBox.hlsli"

float4 main(float4 position : SV_Position) : SV_Target {
  int2 p = int2(position.xy);
  float4 sum = float4(0, 0, 0, 0);
  for (int i = -range; i <= range; ++i) sum += loadTexel(image, p + int2(i, 0));
  return sum * divide;
}
