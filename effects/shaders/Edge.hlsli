// Edges by the 3 x 3 Prewitt operator (neighbours clamped into the image): color x alpha x
// clamp((m - limit) x ratio, 0, 1). VALUE(texel) is what the operator runs on; MAGNITUDE(gx, gy) combines.
#include "../../media/shaders/Blend.hlsli"

cbuffer constant0 : register(b0) {
  float4 color;
  float limit;
  float ratio;
};
Texture2D<float4> image : register(t0);

float4 main(float4 position : SV_Position) : SV_Target {
  uint width, height;
  image.GetDimensions(width, height);
  int2 p = int2(position.xy);
  int2 last = int2(width, height) - 1;
  VALUE_TYPE gx = 0, gy = 0;
  for (int j = -1; j <= 1; ++j) {
    for (int i = -1; i <= 1; ++i) {
      VALUE_TYPE v = VALUE(image.Load(int3(clamp(p + int2(i, j), int2(0, 0), last), 0)));
      gx += v * i;
      gy += v * j;
    }
  }
  float m = MAGNITUDE(gx, gy);
  return color * (image.Load(int3(p, 0)).a * saturate((m - limit) * ratio));
}
