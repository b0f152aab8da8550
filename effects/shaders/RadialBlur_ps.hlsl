// The mean of sampleNum texels on the way from the pixel towards the centre: p = pixel centre + offset (input
// coordinates), texel k at trunc(p + k sampleStep (center - p)); zero outside the image.
#include "../../media/shaders/Common.hlsli"

cbuffer constant0 : register(b0) {
  int sampleNum;
  float sampleStep;
  float2 center;
  float2 offset;
};
Texture2D<float4> image : register(t0);

float4 main(float4 position : SV_Position) : SV_Target {
  float2 p = position.xy + offset;
  float2 d = center - p;
  float4 sum = float4(0, 0, 0, 0);
  for (int k = 0; k < sampleNum; ++k) sum += loadTexel(image, int2(p + (k * sampleStep) * d));
  return sum / max(sampleNum, 1);
}
