// The image fades to transparent within range.x of its left and right edges and range.y of its top and bottom,
// with rounded corners: per axis t = clamp(distance to the nearer edge / range, 0, 1), u = 1 - t^2 (3 - 2t);
// factor = max(0, 1 - length(u)). A radius of 0 leaves its axis alone.
#include "BorderBlur.hlsli"

Texture2D<float4> image : register(t0);

float axisFade(float p, float size, int r) {
  if (r <= 0) return 0;
  float t = saturate(min(p, size - p) / r);
  return 1 - t * t * (3 - 2 * t);
}

float4 main(float4 position : SV_Position) : SV_Target {
  uint width, height;
  image.GetDimensions(width, height);
  float2 u = float2(axisFade(position.x, width, range.x), axisFade(position.y, height, range.y));
  return loadTexel(image, int2(position.xy)) * max(0, 1 - sqrt(dot(u, u)));
}
