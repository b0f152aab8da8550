// A streak through the pixel: N = sampleNum taps forward at trunc(p + k step), k = 0 .. N-1, and N - 1 taps
// backward at trunc(p - k step stepRatio), p = pixel centre + offset, zero outside the image; the weighted sum
// over the sum of the weights. WEIGHT(k, n) gives the weight of tap k.
#include "../../media/shaders/Common.hlsli"

cbuffer constant0 : register(b0) {
  float2 offset;
  float2 step;
  float stepRatio;
  int sampleNum;
};
Texture2D<float4> image : register(t0);

float4 main(float4 position : SV_Position) : SV_Target {
  float2 p = position.xy + offset;
  float n = float(sampleNum);
  float4 sum = float4(0, 0, 0, 0);
  float weights = 0;
  for (int k = 0; k < sampleNum; ++k) {
    float w = WEIGHT(float(k), n);
    sum += loadTexel(image, int2(p + k * step)) * w;
    weights += w;
    if (k > 0) {
      sum += loadTexel(image, int2(p - k * step * stepRatio)) * w;
      weights += w;
    }
  }
  return weights > 0 ? sum / weights : float4(0, 0, 0, 0);
}
