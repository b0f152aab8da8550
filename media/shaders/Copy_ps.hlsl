// The source texel.
Texture2D<float4> texture0 : register(t0);

float4 main(float4 position : SV_Position) : SV_Target {
  float4 texel = texture0.Load(int3(position.xy, 0));
  return texel;
}
