// Luma and chroma inverted on the straight colour: y becomes offset + step x y, both colour differences are
// multiplied by invert. Nearly transparent pixels are left as they are.
#include "../../media/shaders/Blend.hlsli"

cbuffer constant0 : register(b0) {
  float offset;
  float step;
  float invert;
};
Texture2D<float4> texture0 : register(t0);

float4 main(float4 position : SV_Position) : SV_Target {
  float4 c = texture0.Load(int3(int2(position.xy), 0));
  if (c.a < 0.001) return c;
  float3 ycc = toYCbCr(c.rgb / c.a);
  ycc = float3(offset + step * ycc.x, ycc.yz * invert);
  return float4(fromYCbCr(ycc) * c.a, c.a);
}
