// One box pass of the shared blur stage: each output texel is the sum of 2r + 1 texels along the pass's axis
// times 1 / (2r + 1). The sums are exact (BoxBlurSum.hlsli), so the pixel form, which sums each window, and the
// compute form, which subtracts running sums, write the same bits.
//
// MODE 0: the output grows by 2r and the window ends at the output index (zero outside the image); 1: the size
// is kept and the window is centred (zero outside); 2: as 1 with indices clamped into the image.
// AXIS 0: horizontal, 1: vertical.
#ifndef KV_BOX_BLUR_HLSLI
#define KV_BOX_BLUR_HLSLI

#include "BoxBlurSum.hlsli"

cbuffer constant0 : register(b0) {
  int width;     // the pass's output size
  int height;
  int range;     // the pass radius r
  float divide;  // 1 / (2r + 1)
};
Texture2D<float4> source : register(t0);

int inputLength() {
  uint w, h;
  source.GetDimensions(w, h);
  return AXIS == 0 ? int(w) : int(h);
}

// How far before the output index the window starts: 2r when the image grows, else r.
int windowShift() { return MODE == 0 ? 2 * range : range; }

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
