// Alternate bands of the image shifted apart: rows of band (y divide / H) move along x by offsetX, odd bands
// one way and even bands the other, then columns likewise along y by offsetY. Nothing is written where the
// shifted texel lies outside the image.
cbuffer constant0 : register(b0) {
  uint offsetX;
  uint offsetY;
  uint divide;
};
Texture2D<float4> texture0 : register(t0);

float4 main(float4 position : SV_Position) : SV_Target {
  uint width, height;
  texture0.GetDimensions(width, height);
  int2 p = int2(position.xy);
  uint band = (uint(p.y) * divide) / height;
  int s = (band & 1) != 0 ? 1 : -1;
  int x = p.x + int(offsetX) * s;
  uint column = (uint(max(x, 0)) * divide) / width;
  int t = (column & 1) != 0 ? 1 : -1;
  int y = p.y + int(offsetY) * t;
  if (x < 0 || y < 0 || x >= int(width) || y >= int(height)) {
    discard;
    return float4(0, 0, 0, 0);
  }
  return texture0.Load(int3(x, y, 0));
}
