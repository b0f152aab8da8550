// The lens blur over a reduced image: the mask's weights applied to bilinear samples of the reduced image,
// starting at u = x ratio.x + offset.x, v = y ratio.y + offset.y (pixel centre) and stepping by step, each mask
// row first moving v up by one step. The sampler decides what lies outside.
cbuffer constant0 : register(b0) {
  float2 offset;
  float2 step;
  float2 ratio;
  int sampleNum;
};
Texture2D<float4> image : register(t0);
Texture2D<float4> mask : register(t1);
SamplerState sampler0 : register(s0);

float4 main(float4 position : SV_Position) : SV_Target {
  float u = position.x * ratio.x + offset.x;
  float v = position.y * ratio.y + offset.y;
  float4 sum = float4(0, 0, 0, 0);
  float weights = 0;
  for (int j = 0; j < sampleNum; ++j) {
    v -= step.y;
    for (int i = 0; i < sampleNum; ++i) {
      float w = mask.Load(int3(i, j, 0)).a;
      sum += image.SampleLevel(sampler0, float2(u + i * step.x, v), 0) * w;
      weights += w;
    }
  }
  return weights > 0 ? sum / weights : float4(0, 0, 0, 0);
}
