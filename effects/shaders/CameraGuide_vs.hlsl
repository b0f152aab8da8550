// The camera's guide lines: quads already projected (x, y in clip space, z the depth after the division), with
// the coordinate across the line in the payload's first component (-1 at one edge, 1 at the other).
struct GuideVertex {
  float4 position : SV_Position;
  float across : TEXCOORD0;
};

GuideVertex main(float3 position : POSITION, float4 payload : TEXCOORD) {
  GuideVertex o;
  o.position = float4(position, 1);
  o.across = payload.x;
  return o;
}
