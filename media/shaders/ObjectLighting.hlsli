// The light of a pixel from the normal buffer, to multiply the frame's colour by: ambient plus each directional
// light (type 1) with a microfacet specular term and a diffuse term. Pixels without a surface are discarded.
// Eight 32-byte light records {int type; float3 pos (unit direction towards the light); float4 col}, kept as
// pairs of float4 so that the array packs exactly as the records are written.
cbuffer Constant : register(b0) {
  float4 source[16];
  int lightNum;    // byte 256
  float3 ambient;  // byte 260
};
Texture2D<float4> normalBuffer : register(t0);

float4 lightOf(float4 position, float3 view) {
  float4 stored = normalBuffer.Load(int3(int2(position.xy), 0));
  float s = stored.w;
  if (s < 0) discard;  // no surface here
  float3 n = normalize(stored.xyz);
  float3 v = normalize(view);
  float r = (1 - s) * (1 - s);
  float r2 = r * r;
  float NdotV = saturate(dot(n, v));
  float gV = sqrt(NdotV * NdotV * (1 - r2) + r2);
  float4 light = float4(ambient, 0);
  int count = min(lightNum, 8);
  for (int i = 0; i < count; ++i) {
    if (asint(source[2 * i].x) != 1) continue;
    float3 L = source[2 * i].yzw;
    float3 h = normalize(v + L);
    float F = 0.04 + 0.96 * pow(1 - saturate(dot(h, L)), 5);
    float NdotL = saturate(dot(n, L));
    float NdotH = saturate(dot(n, h));
    float q = NdotH * NdotH * (r2 - 1) + 1;
    float D = r2 / (q * q);
    float V = 0.5 / (NdotL * gV + NdotV * sqrt(NdotL * NdotL * (1 - r2) + r2) + 0.00001);
    light += (D * V * F + (1 - F)) * source[2 * i + 1] * NdotL;
  }
  return light;
}
