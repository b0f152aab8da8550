// Blocks: every pixel takes the reduced pixel of the block it lies in; the grid is offset to centre the blocks.
cbuffer constant0 : register(b0) {
  float2 offset;
  float length;
};
Texture2D<float4> texture0 : register(t0);

float4 main(float4 position : SV_Position) : SV_Target {
  int2 block = int2(trunc((floor(position.xy) + offset) / length));
  return texture0.Load(int3(block, 0));
}
