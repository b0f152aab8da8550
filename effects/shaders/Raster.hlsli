// The raster: every row (or column with VERTICAL) shifts by a sine wave of the amplitude length; an output pixel
// averages the source pixels that the wave sweeps between the neighbouring lines. With RANDOM the amplitude of
// each wave period varies: the sine becomes a weighted sum of sines at 1, 2 and 4 times the frequency, each
// scaled by a value of the random texture picked by the period number of its term.
cbuffer constant0 : register(b0) {
  int type;
  float length;
  float cycle;
  float PI2divideRange;
  float divideRange;
};
Texture2D<float4> texture0 : register(t0);
#if RANDOM
Texture2D<float> random : register(t1);
#endif

#if RANDOM
// Terms: frequency factor, weight (of 49) and the offset of its random values.
static const float kFactor[5] = {1.0, 2.0, 4.0, 2.0, 4.0};
static const float kWeight[5] = {16.0, 8.0, 4.0, 2.0, 1.0};
static const int kOffset[5] = {0, 61, 127, 173, 229};
#endif

float wave(float position) {
#if RANDOM
  float sum = 0.0;
  for (int k = 0; k < 5; ++k) {
    int period = int(floor(position * divideRange * kFactor[k])) + kOffset[k];
    float amplitude = random.Load(int3(period & 255, k, 0)) * 2.0;
    sum += sin(position * PI2divideRange * kFactor[k]) * amplitude * kWeight[k] / 49.0;
  }
  return clamp(sum, -1.0, 1.0);
#else
  return sin(position * PI2divideRange);
#endif
}

float4 main(float4 position : SV_Position) : SV_Target {
  int2 p = int2(position.xy);
#if VERTICAL
  int along = p.y;  // the axis the lines shift along
  int row = p.x;
#else
  int along = p.x;
  int row = p.y;
#endif
  uint width, height;
  texture0.GetDimensions(width, height);
#if VERTICAL
  int size = int(height);
  int lines = int(width);
#else
  int size = int(width);
  int lines = int(height);
#endif
  float s1 = wave(float(row) - 1.0 + cycle);
  float s2 = wave(float(row) + 1.0 + cycle);
  int x0 = along - int(length);
  int first = x0 + int(trunc(min(s1, s2) * length + 0.5));
  int last = x0 + int(trunc(max(s1, s2) * length + 0.5));
  float4 sum = float4(0, 0, 0, 0);
  for (int i = first; i <= last; ++i) {
    if (i < 0 || i >= size || row >= lines) continue;
#if VERTICAL
    sum += texture0.Load(int3(row, i, 0));
#else
    sum += texture0.Load(int3(i, row, 0));
#endif
  }
  return sum / float(last - first + 1);
}
