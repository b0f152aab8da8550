// The passes over the frame (lighting, transparency resolve): position and normal as given.
struct Output {
  float4 position : SV_Position;
  float3 normal : NORMAL;
};

Output main(float4 position : POSITION, float3 normal : NORMAL, float2 uv : TEXCOORD, float4 color : COLOR) {
  Output o;
  o.position = position;
  o.normal = normal;
  return o;
}
