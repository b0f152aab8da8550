// The image times clamp(2 blurred alpha x alpha - 1, 0, 1): the alpha boundary softened inwards.
Texture2D<float4> image : register(t0);
Texture2D<float4> blurred : register(t1);

float4 main(float4 position : SV_Position) : SV_Target {
  int3 p = int3(position.xy, 0);
  float4 texel = image.Load(p);
  return texel * saturate(2 * blurred.Load(p).a * texel.a - 1);
}
