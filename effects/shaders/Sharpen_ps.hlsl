// Unsharp masking: the difference from the blurred copy is added level times, kept within the premultiplied range.
cbuffer constant0 : register(b0) {
  float level;
};
Texture2D<float4> texture0 : register(t0);
Texture2D<float4> blurBuffer : register(t1);

float4 main(float4 position : SV_Position) : SV_Target {
  int3 p = int3(int2(position.xy), 0);
  float4 c = texture0.Load(p);
  float4 b = blurBuffer.Load(p);
  return float4(clamp(c.rgb + (c.rgb - b.rgb) * level, 0.0, c.a), c.a);
}
