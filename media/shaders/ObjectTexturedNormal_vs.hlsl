// Textured quads with normals.
#include "Object.hlsli"

ObjectVertex main(float4 position : POSITION, float3 normal : NORMAL, float2 uv : TEXUV, float vertexAlpha : COLOR) {
  ObjectVertex o;
  o.position = mul(position, projection);
  o.uv = uv;
  o.color = float4(vertexAlpha * alpha, 0, 0, 0);
  o.normal = objectNormal(normal);
  return o;
}
