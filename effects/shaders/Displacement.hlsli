// The displacement map: the map (red and green less half the alpha, of its premultiplied colour) moves, scales
// about the map centre or turns each pixel. The map is read at the pixel's four corners; their displacements span
// the pixel's footprint, which is sampled around the pixel moved by their middle.
#include "../../media/shaders/Common.hlsli"

cbuffer constant0 : register(b0) {
  float2 offset;
  float2 len;
  float2 inverseMaskSize;
  float angleS;
  float angleC;
  int type;
};
Texture2D<float4> texture0 : register(t0);
Texture2D<float4> mask : register(t1);
SamplerState sampler0 : register(s0);

// The displacement at a point q relative to the map centre.
float2 displacement(float2 q) {
  float2 m = float2(q.x * angleC + q.y * angleS, -q.x * angleS + q.y * angleC) * inverseMaskSize + 0.5;
  float4 c = mask.SampleLevel(sampler0, m, 0);
  float2 pair = c.rg - c.a * 0.5;
#if ROTATE
  float a = pair.x * len.x;
  float s = sin(a), k = cos(a);
  return float2(q.x * k - q.y * s, q.x * s + q.y * k) - q;
#else
  return type == 1 ? q * pair * len : pair * len;
#endif
}

float4 main(float4 position : SV_Position) : SV_Target {
  uint width, height;
  texture0.GetDimensions(width, height);
  float2 size = float2(width, height);
  float2 q = position.xy + offset;
  float2 d0 = displacement(q + float2(-0.5, -0.5));
  float2 d1 = displacement(q + float2(0.5, -0.5));
  float2 d2 = displacement(q + float2(-0.5, 0.5));
  float2 d3 = displacement(q + float2(0.5, 0.5));
  float2 low = min(min(d0, d1), min(d2, d3));
  float2 high = max(max(d0, d1), max(d2, d3));
  float2 footprint = 1.0 + (high - low);
  float2 uv = (position.xy + (low + high) * 0.5) / size;
  float2 axisX = float2(footprint.x / size.x, 0);
  float2 axisY = float2(0, footprint.y / size.y);
  int2 n = spreadCount(footprint);
  if (n.x == 1 && n.y == 1) return texture0.SampleGrad(sampler0, uv, axisX, axisY);
  return sampleSpread(texture0, sampler0, uv, axisX, axisY, n);
}
