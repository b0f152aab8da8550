// The boundary correction of the keys: the sum of a map's alpha over the (2r + 1)^2 neighbourhood (zero outside).
float neighbourhoodAlpha(Texture2D<float4> map, int2 p, int r) {
  uint width, height;
  map.GetDimensions(width, height);
  int2 lo = max(p - r, int2(0, 0));
  int2 hi = min(p + r, int2(width, height) - 1);
  float sum = 0;
  for (int y = lo.y; y <= hi.y; ++y) {
    for (int x = lo.x; x <= hi.x; ++x) sum += map.Load(int3(x, y, 0)).a;
  }
  return sum;
}
