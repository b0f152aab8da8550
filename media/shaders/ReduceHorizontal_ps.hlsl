// The mean of step texels from x * step + offset, each column clamped to the source.
cbuffer constant0 : register(b0) {
  int step;
  int offset;
};
Texture2D<float4> texture0 : register(t0);

float4 main(float4 position : SV_Position) : SV_Target {
  uint width, height;
  texture0.GetDimensions(width, height);
  int2 p = int2(position.xy);
  int count = max(step, 1);  // an empty run has no mean: one texel stands for it
  int first = p.x * step + offset;
  float4 sum = float4(0, 0, 0, 0);
  for (int i = 0; i < count; ++i) {
    sum += texture0.Load(int3(clamp(first + i, 0, int(width) - 1), p.y, 0));
  }
  return sum / count;
}
