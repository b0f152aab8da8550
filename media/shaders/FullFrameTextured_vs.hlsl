// Full-frame quad with texture coordinates.
struct Output {
  float4 position : SV_Position;
  float2 texcoord : TEXCOORD;
};

Output main(float3 position : POSITION, float2 texcoord : TEXCOORD) {
  Output o;
  o.position = float4(position, 1.0);
  o.texcoord = texcoord;
  return o;
}
