// The chroma planes of a 4:2:0 picture (luma is the includer's own) and the block that converts the three samples
// to RGB: the transform's rows stored one after another, applied to (Cb, Y, Cr, 1) plus offset.
#ifndef KV_YUV_HLSLI
#define KV_YUV_HLSLI

// The chroma planes' slots, unless the includer places them.
#ifndef KV_YUV_CB_REGISTER
#define KV_YUV_CB_REGISTER t2
#define KV_YUV_CR_REGISTER t3
#endif
Texture2D<float4> planeCb : register(KV_YUV_CB_REGISTER);
Texture2D<float4> planeCr : register(KV_YUV_CR_REGISTER);

cbuffer Conversion : register(b1) {
  row_major float4x4 yuvTransform;
  float4 yuvOffset;
};

// Samples of the planes (taken inside the picture: a clamping sampler) to RGBA premultiplied by a coverage.
float4 yuvToRgb(float y, float cb, float cr, float coverage) {
  float4 rgb = mul(yuvTransform, float4(cb, y, cr, 1) + yuvOffset);
  return float4(rgb.rgb * coverage, coverage);
}

// What a border sampler's alpha would be for a bilinear sample at uv of a picture of size texels whose outside is
// transparent: the weight of the texels inside it.
float planeCoverage(float2 uv, float2 size) {
  float2 c = saturate(min(uv * size + 0.5, (1 - uv) * size + 0.5));
  return c.x * c.y;
}

#endif
