// The exact sums of the shared blur stage: a texel is split into three integer parts (the whole part and two
// 12-bit fractions, down to 2^-24) that add without rounding in any order, so a form that sums each window and a
// form that subtracts running sums write the same bits. Running sums may wrap: the parts of a difference of two
// running sums are exact as long as the window's own sums fit their 32 bits.
#ifndef KV_BOX_BLUR_SUM_HLSLI
#define KV_BOX_BLUR_SUM_HLSLI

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
// half-float value) unless the window weighs more than 32767 texels. divide: 1 / the window's total weight.
float fixedBound(float divide) { return min(65536.0, floor(2147483648.0 * divide * 0.99999)); }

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

// a counted weight times (wrapping like the sums: exact while the weighted window fits).
Fixed scaleFixed(Fixed a, uint weight) {
  a.whole *= weight;
  a.high *= weight;
  a.low *= weight;
  return a;
}

// The value of a window's sum (whose parts each fit their 32 bits, whatever the running sums wrapped through).
float4 fromFixed(Fixed f) {
  return float4(asint(f.whole)) + (float4(f.high) + float4(f.low) * (1.0 / 4096.0)) * (1.0 / 4096.0);
}

#endif
