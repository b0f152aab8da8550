// Each channel clamped to [0, alpha], so the premultiplied value stays valid.
Texture2D<float4> texture0 : register(t0);

float4 main(float4 position : SV_Position) : SV_Target {
  float4 texel = texture0.Load(int3(position.xy, 0));
  return min(texel.a, max(texel, 0));
}
