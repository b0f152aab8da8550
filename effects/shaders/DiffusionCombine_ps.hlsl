// Diffused light: b = the blurred image at the pixel, o = the image at pixel + offset (zero outside); colour
// max(b.rgb, o.rgb x b.a) x level, alpha b.a x level.
#include "../../media/shaders/Common.hlsli"

cbuffer constant0 : register(b0) {
  int2 offset;
  float level;
};
Texture2D<float4> texture0 : register(t0);
Texture2D<float4> frameBuffer : register(t1);

float4 main(float4 position : SV_Position) : SV_Target {
  int2 p = int2(position.xy);
  float4 b = texture0.Load(int3(p, 0));
  float4 o = loadTexel(frameBuffer, p + offset);
  return float4(max(b.rgb, o.rgb * b.a), b.a) * level;
}
