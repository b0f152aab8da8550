// A two-colour gradient times the image's alpha. p is the pixel relative to the gradient's centre; f runs from 0
// (col0) to 1 (col1) with the smooth step S(t) = t^2 (3 - 2t) by the shape: 0 linear along direction, 1 circle,
// 2 rectangle, 3 band.
cbuffer constant0 : register(b0) {
  float4 col0;
  float4 col1;
  float2 offset;
  float2 direction;
  float range;
  int type;
};
Texture2D<float4> image : register(t0);

float smoothRamp(float t) {
  t = saturate(t);
  return t * t * (3 - 2 * t);
}

float4 main(float4 position : SV_Position) : SV_Target {
  float2 p = position.xy + offset;
  // A width of 0 makes a hard edge.
  float r = max(range, 1e-6);
  float along = dot(p, direction);
  float f = 0;
  if (type == 0) {
    f = 1 - smoothRamp((along + r / 2) / r);
  } else if (type == 1) {
    f = smoothRamp(length(p) / r);
  } else if (type == 2) {
    float2 q = float2(-direction.y, direction.x);
    f = 1 - smoothRamp((r - (abs(along) + abs(dot(p, q)))) / r);
  } else if (type == 3) {
    f = 1 - smoothRamp((r - abs(along)) / r);
  }
  return (col0 + f * (col1 - col0)) * image.Load(int3(position.xy, 0)).a;
}
