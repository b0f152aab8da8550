// The composition of a run of clipping objects: what was drawn after the frame copy was taken shows only where
// the clipping objects cover. Output 0 is the frame copy, output 1 carries the clipping layer's alpha as the
// weight of the target (blend entry 4: source x (1 - w) + target x w).
Texture2D<float4> frameCopy : register(t0);
Texture2D<float4> clipping : register(t1);

struct Output {
  float4 color : SV_Target0;
  float4 weight : SV_Target1;
};

float4 loadOrClear(Texture2D<float4> source, int2 p) {
  uint width, height;
  source.GetDimensions(width, height);
  if (p.x < 0 || p.y < 0 || p.x >= int(width) || p.y >= int(height)) return float4(0, 0, 0, 0);
  return source.Load(int3(p, 0));
}

Output main(float4 position : SV_Position) {
  int2 p = int2(position.xy);
  Output o;
  o.color = loadOrClear(frameCopy, p);
  o.weight = float4(0, 0, 0, saturate(loadOrClear(clipping, p).a));
  return o;
}
