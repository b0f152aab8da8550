// The source sampled at the texture coordinate with the caller's sampler.
Texture2D<float4> texture0 : register(t0);
SamplerState sampler0 : register(s0);

float4 main(float4 position : SV_Position, float2 texcoord : TEXCOORD) : SV_Target {
  return texture0.Sample(sampler0, texcoord);
}
