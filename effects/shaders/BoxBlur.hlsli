// One box pass of the shared blur stage: each output texel is the sum of 2r + 1 texels along the pass's axis
// times 1 / (2r + 1). The sums are exact: a texel is split into three integer parts (the whole part and two
// 12-bit fractions, down to 2^-24) that add without rounding in any order, so the pixel form, which sums each
// window, and the compute form, which subtracts running sums, write the same bits.
//
// MODE 0: the output grows by 2r and the window ends at the output index (zero outside the image); 1: the size
// is kept and the window is centred (zero outside); 2: as 1 with indices clamped into the image.
// AXIS 0: horizontal, 1: vertical.
#ifndef KV_BOX_BLUR_HLSLI
#define KV_BOX_BLUR_HLSLI

cbuffer constant0 : register(b0) {
  int width;     // the pass's output size
  int height;
  int range;     // the pass radius r
  float divide;  // 1 / (2r + 1)
};
Texture2D<float4> source : register(t0);

struct Fixed {
  uint4 whole;  // two's complement
  uint4 high;   // units of 2^-12
  uint4 low;    // units of 2^-24
};

Fixed fixedZero() {
  Fixed f;
  f.whole = uint4(0, 0, 0, 0);
  f.high = uint4(0, 0, 0, 0);
  f.low = uint4(0, 0, 0, 0);
  return f;
}

// The magnitude a texel is limited to, so that the whole parts of a window fit in 31 bits: 65536 (above every
// half-float value) unless the window is longer than 32767 texels.
float fixedBound() { return min(65536.0, floor(2147483648.0 * divide * 0.99999)); }

Fixed toFixed(float4 v, float bound) {
  v = isnan(v) ? float4(0, 0, 0, 0) : clamp(v, -bound, bound);
  float4 whole = floor(v);
  float4 scaled = (v - whole) * 4096.0;
  float4 high = floor(scaled);
  Fixed f;
  f.whole = asuint(int4(whole));
  f.high = uint4(high);
  f.low = uint4((scaled - high) * 4096.0);
  return f;
}

Fixed addFixed(Fixed a, Fixed b) {
  a.whole += b.whole;
  a.high += b.high;
  a.low += b.low;
  return a;
}

Fixed subFixed(Fixed a, Fixed b) {
  a.whole -= b.whole;
  a.high -= b.high;
  a.low -= b.low;
  return a;
}

// The value of a window's sum (whose parts each fit their 32 bits, whatever the running sums wrapped through).
float4 fromFixed(Fixed f) {
  return float4(asint(f.whole)) + (float4(f.high) + float4(f.low) * (1.0 / 4096.0)) * (1.0 / 4096.0);
}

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
