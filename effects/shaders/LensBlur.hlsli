// The lens blur drawn directly: the output texel is the mean of the image under a k x k figure mask (weights
// the mask's alpha). Mask row j pairs with image row trunc(y + offset.y - 1 - j) and column i with
// trunc(x + offset.x + i), x and y being the pixel centre. CLAMP reads indices clamped into the image, else
// texels outside are zero.
#include "../../media/shaders/Common.hlsli"

cbuffer constant0 : register(b0) {
  float2 offset;
  float2 step;
  float2 ratio;
  int sampleNum;
};
Texture2D<float4> image : register(t0);
Texture2D<float4> mask : register(t1);

float4 main(float4 position : SV_Position) : SV_Target {
  uint width, height;
  image.GetDimensions(width, height);
  float4 sum = float4(0, 0, 0, 0);
  float weights = 0;
  for (int j = 0; j < sampleNum; ++j) {
    int y = int(position.y + offset.y - 1 - j);
    for (int i = 0; i < sampleNum; ++i) {
      float w = mask.Load(int3(i, j, 0)).a;
      int x = int(position.x + offset.x + i);
#if CLAMP
      float4 texel = image.Load(int3(clamp(x, 0, int(width) - 1), clamp(y, 0, int(height) - 1), 0));
#else
      float4 texel = loadTexel(image, int2(x, y));
#endif
      sum += texel * w;
      weights += w;
    }
  }
  // A mask without coverage gives nothing rather than a division by zero.
  return weights > 0 ? sum / weights : float4(0, 0, 0, 0);
}
