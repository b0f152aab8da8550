// Helpers of the clipping and mask passes. They draw no colour: each writes black and a mask value in alpha,
// which the mask blend state multiplies into the target.
#ifndef KV_CLIP_COMMON_HLSLI
#define KV_CLIP_COMMON_HLSLI

// u * u * (3 - 2u) with u = t clamped to 0..1.
float smoothStep01(float t) {
  float u = saturate(t);
  return u * u * (3.0 - 2.0 * u);
}

#endif
