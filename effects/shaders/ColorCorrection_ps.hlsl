// Brightness, contrast, hue, luminance and saturation on the straight colour. Nearly transparent texels pass.
#include "../../media/shaders/Blend.hlsli"

cbuffer constant0 : register(b0) {
  float brightness;
  float contrast;
  float hue;
  float luminance;
  float chroma;
  int processSaturate;
  int processYUV;
};
Texture2D<float4> image : register(t0);

float4 main(float4 position : SV_Position) : SV_Target {
  float4 c = image.Load(int3(position.xy, 0));
  if (c.a < 0.001) return c;
  float3 rgb = c.rgb / c.a;
  if (processYUV != 0) {
    float3 ycc = toYCbCr(rgb);
    float s, k;
    sincos(hue, s, k);
    ycc = float3(ycc.x * luminance, float2(ycc.y * k - ycc.z * s, ycc.y * s + ycc.z * k) * chroma);
    rgb = fromYCbCr(ycc);
  }
  float4 o = float4(rgb * contrast + brightness, c.a);
  if (processSaturate != 0) o = saturate(o);
  return float4(o.rgb * o.a, o.a);
}
