// The image moved: the texel at the pixel plus offset; nothing is written where that lies outside the image.
cbuffer constant0 : register(b0) {
  int2 offset;
};
Texture2D<float4> texture0 : register(t0);

float4 main(float4 position : SV_Position) : SV_Target {
  uint width, height;
  texture0.GetDimensions(width, height);
  int2 p = int2(position.xy) + offset;
  if (p.x < 0 || p.y < 0 || p.x >= int(width) || p.y >= int(height)) {
    discard;
    return float4(0, 0, 0, 0);
  }
  return texture0.Load(int3(p, 0));
}
