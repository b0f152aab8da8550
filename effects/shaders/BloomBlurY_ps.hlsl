// One box pass along y: the mean of the 2 range + 1 texels around the pixel; texels outside read as 0.
cbuffer constant0 : register(b0) {
  int range;
  float divive;  // 1 / (2 range + 1)
};
Texture2D<float4> texture0 : register(t0);

float4 main(float4 position : SV_Position) : SV_Target {
  uint width, height;
  texture0.GetDimensions(width, height);
  int2 p = int2(position.xy);
  int first = max(p.y - range, 0);
  int last = min(p.y + range, int(height) - 1);
  float4 sum = float4(0, 0, 0, 0);
  for (int y = first; y <= last; ++y) sum += texture0.Load(int3(p.x, y, 0));
  return sum * divive;
}
