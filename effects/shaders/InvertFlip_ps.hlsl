// The image mirrored: output pixel p takes the image pixel offset + step x p on each axis.
cbuffer constant0 : register(b0) {
  int2 offset;
  int2 step;  // byte 8
};
Texture2D<float4> texture0 : register(t0);

float4 main(float4 position : SV_Position) : SV_Target {
  return texture0.Load(int3(offset + step * int2(position.xy), 0));
}
