// The part filter's composition: colour 0 the filtered copy at the pixel plus offset, colour 1 the weight in
// alpha: the luma of the mask sampled at the pixel turned into the mask's rotated, scaled space.
cbuffer constant0 : register(b0) {
  int2 offset;
  float2 offsetMask;       // byte 8
  float2 inverseMaskSize;  // byte 16
  float angleS;            // byte 24
  float angleC;            // byte 28
};
Texture2D<float4> texture0 : register(t0);
Texture2D<float4> mask : register(t1);
SamplerState sampler0 : register(s0);

struct Output {
  float4 color : SV_Target0;
  float4 weight : SV_Target1;
};

Output main(float4 position : SV_Position) {
  uint width, height;
  texture0.GetDimensions(width, height);
  int2 p = int2(position.xy);
  int2 s = p + offset;
  Output o;
  o.color = float4(0, 0, 0, 0);
  if (s.x >= 0 && s.y >= 0 && s.x < int(width) && s.y < int(height)) o.color = texture0.Load(int3(s, 0));
  float2 q = float2(p) + offsetMask;
  float u = q.x * angleC + q.y * angleS;
  float v = -q.x * angleS + q.y * angleC;
  float4 m = mask.Sample(sampler0, float2(u * inverseMaskSize.x + 0.5, v * inverseMaskSize.y + 0.5));
  o.weight = float4(0, 0, 0, dot(m.rgb, float3(0.299, 0.587, 0.114)));
  return o;
}
