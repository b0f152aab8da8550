// Lines of the image that keep it until their random value falls below ratio: cell (x divideX / W) +
// (y divideY / H) reads the random texture at (cell mod 256, cell / 256).
cbuffer constant0 : register(b0) {
  float ratio;
  uint divideX;
  uint divideY;
};
Texture2D<float4> texture0 : register(t0);
Texture2D<float> random : register(t1);

float4 main(float4 position : SV_Position) : SV_Target {
  uint width, height;
  texture0.GetDimensions(width, height);
  uint2 p = uint2(position.xy);
  uint cell = (p.x * divideX) / width + (p.y * divideY) / height;
  float r = random.Load(int3(cell % 256, (cell / 256) % 256, 0));
  if (r < ratio || p.x >= width || p.y >= height) {
    discard;
    return float4(0, 0, 0, 0);
  }
  return texture0.Load(int3(p, 0));
}
