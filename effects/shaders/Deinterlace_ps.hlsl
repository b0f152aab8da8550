// Line interpolation: type 0 rebuilds the odd rows, type 1 the even rows from the rows above and below; type 2
// blends every row with both neighbours. Rows beyond the image are the nearest row.
cbuffer constant0 : register(b0) {
  int type;
};
Texture2D<float4> texture0 : register(t0);

float4 main(float4 position : SV_Position) : SV_Target {
  uint width, height;
  texture0.GetDimensions(width, height);
  int2 p = int2(position.xy);
  float4 row = texture0.Load(int3(p, 0));
  float4 above = texture0.Load(int3(p.x, max(p.y - 1, 0), 0));
  float4 below = texture0.Load(int3(p.x, min(p.y + 1, int(height) - 1), 0));
  if (type == 2) return (above + 2.0 * row + below) * 0.25;
  bool odd = (p.y & 1) != 0;
  if ((type == 0 && odd) || (type == 1 && !odd)) return (above + below) * 0.5;
  return row;
}
