// Coloured quads with normals.
#include "Object.hlsli"

ObjectVertex main(float4 position : POSITION, float3 normal : NORMAL, float4 color : COLOR) {
  ObjectVertex o;
  o.position = mul(position, projection);
  o.uv = float2(0, 0);
  o.color = float4(color.rgb * color.a, color.a) * alpha;
  o.normal = objectNormal(normal);
  return o;
}
