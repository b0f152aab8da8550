// Coloured quads: position by the projection, the colour premultiplied and times alpha.
#include "Object.hlsli"

ObjectVertex main(float4 position : POSITION, float4 color : COLOR) {
  ObjectVertex o;
  o.position = mul(position, projection);
  o.uv = float2(0, 0);
  o.color = float4(color.rgb * color.a, color.a) * alpha;
  o.normal = float4(0, 0, 0, 0);
  return o;
}
