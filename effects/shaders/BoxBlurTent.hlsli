// A tent pass of the shared blur stage: the two box passes of one axis (radius a, then radius b) in one pass.
// Output k is the second box's sum of the first box's sums, all exact (BoxBlurSum.hlsli), times 1 / (2a + 1) /
// (2b + 1): the tent the two box passes make, rounded once instead of twice. The edges follow the two passes:
// MODE 0 grows the line by 2a + 2b, zero outside; MODE 1 keeps its size, and texels outside the line and first
// sums outside it count as zero; MODE 2 keeps its size and repeats the edge texel, and the edge sum, outside.
// A window's weights (2a + 1)(2b + 1) stay below 32768, so the sums keep the box passes' bound on texel values;
// the stage runs two box passes beyond.
//
// The first box's sums: y_j = texels (j + e1 - 2a) .. (j + e1). The second window of output k: y_(k + e2 - 2b)
// .. y_(k + e2). e1 and e2 are a and b where the size is kept, 0 where the line grows.
// AXIS 0: horizontal, 1: vertical.
#ifndef KV_BOX_BLUR_TENT_HLSLI
#define KV_BOX_BLUR_TENT_HLSLI

#include "BoxBlurSum.hlsli"

cbuffer constant0 : register(b0) {
  int width;           // the pass's output size
  int height;
  int first;           // a
  int second;          // b
  float divideFirst;   // 1 / (2a + 1)
  float divideSecond;  // 1 / (2b + 1)
  int2 unused;
};
Texture2D<float4> source : register(t0);

int inputLength() {
  uint w, h;
  source.GetDimensions(w, h);
  return AXIS == 0 ? int(w) : int(h);
}

int firstShift() { return MODE == 0 ? 0 : first; }
int secondShift() { return MODE == 0 ? 0 : second; }

// Texel i of the line at `across` along the axis, as the mode reads it.
float4 axisTexel(int i, int across, int count) {
#if MODE == 2
  i = clamp(i, 0, count - 1);
#else
  if (i < 0 || i >= count) return float4(0, 0, 0, 0);
#endif
#if AXIS == 0
  return source.Load(int3(i, across, 0));
#else
  return source.Load(int3(across, i, 0));
#endif
}

#endif
