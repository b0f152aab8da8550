// The constant block and the cell arithmetic of the sound pictures: the picture is divided into res.x columns
// and res.y levels; a pixel is drawn only near the middle of its cell (pad is half the drawn share of a cell).
cbuffer constant0 : register(b0) {
  float4 color;
  int2 size;
  int2 res;
  float2 pad;
  float vol;
};
Texture2D<float> texture0 : register(t0);

// Texel k of the one-row texture; 0 outside it.
float valueAt(int k) {
  uint width, height;
  texture0.GetDimensions(width, height);
  return k >= 0 && k < int(width) ? texture0.Load(int3(k, 0, 0)) : 0.0;
}

// The column of the pixel, or -1 when the pixel lies in the horizontal gap.
int columnOf(float x) {
  float cx = float(res.x) * x / float(size.x);
  int i = int(cx);
  return abs(cx - float(i) - 0.5) > pad.x ? -1 : i;
}

// The level of a vertical cell coordinate, or -1 when it lies in the vertical gap.
int levelOf(float cy) {
  int j = int(cy);
  return abs(cy - float(j) - 0.5) > pad.y ? -1 : j;
}
