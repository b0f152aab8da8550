// Textured quads: position by the projection, texture coordinate, vertex alpha x alpha.
#include "Object.hlsli"

ObjectVertex main(float4 position : POSITION, float2 uv : TEXUV, float vertexAlpha : COLOR) {
  ObjectVertex o;
  o.position = mul(position, projection);
  o.uv = uv;
  o.color = float4(vertexAlpha * alpha, 0, 0, 0);
  o.normal = float4(0, 0, 0, 0);
  return o;
}
