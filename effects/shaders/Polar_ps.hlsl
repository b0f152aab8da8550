// Polar coordinates: the output square's rings are the image's rows (the top on the inner ring, the bottom on the
// rim) and its angles the image's columns, once around; the swirl turns the angle with the distance from the rim.
// Along the rings the footprint grows towards the centre, so there several taps in two rows are averaged.
#include "../../media/shaders/Common.hlsli"

cbuffer constant0 : register(b0) {
  float rsize;
  float offset;
  float pix;
  float pia;
  float pio;
  float kx;
  float ky;
};
Texture2D<float4> texture0 : register(t0);
SamplerState sampler0 : register(s0);

float4 main(float4 position : SV_Position) : SV_Target {
  uint width, height;
  texture0.GetDimensions(width, height);
  float2 size = float2(width, height);
  float2 q = position.xy - float2(rsize, rsize);
  float rho = length(q);
  float phi = atan2(q.y, q.x);
  float u = (pix + (rsize - rho) * pia - phi) * kx;
  u -= size.x * floor(u / size.x);
  float v = rho * ky - offset;
  float2 uv = float2(u, v) / size;
  float footprint = kx * 1.41421356 / max(rho, 1.0) + pio;
  if (footprint < 1.05) return texture0.SampleGrad(sampler0, uv, float2(1.0 / size.x, 0), float2(0, 1.0 / size.y));
  int n = min(16, int(footprint * 0.5 + 1.5));
  return sampleSpread(texture0, sampler0, uv, float2(footprint / size.x, 0), float2(0, ky / size.y), int2(n, 2));
}
