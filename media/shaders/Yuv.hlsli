// The chroma of a 4:2:0 picture (luma is the includer's own) and the block that converts the three samples
// to RGB: the transform's rows stored one after another, applied to (Cb, Y, Cr, 1) plus offset, the result kept
// within the range the working format holds.
#ifndef KV_YUV_HLSLI
#define KV_YUV_HLSLI

// The chroma plane's slot, unless the includer places it. Cb and Cr lie interleaved in one two-channel texture
// (r Cb, g Cr): one filtered read gives both.
#ifndef KV_YUV_CHROMA_REGISTER
#define KV_YUV_CHROMA_REGISTER t2
#endif
Texture2D<float4> planeCbCr : register(KV_YUV_CHROMA_REGISTER);

cbuffer Conversion : register(b1) {
  row_major float4x4 yuvTransform;
  float4 yuvOffset;
  float4 yuvLimits;  // x to y: what a picture converted into the working format holds (0..1 in a fixed-point one)
};

// Samples of the planes (taken inside the picture: a clamping sampler; chroma as read, Cb and Cr in r and g) to
// RGBA premultiplied by a coverage. The colour is limited before the coverage, where the converted picture's own
// texel would be: drawn from the planes or from that picture, a movie gives the same colours to every blend.
float4 yuvToRgb(float y, float2 chroma, float coverage) {
  float4 rgb = mul(yuvTransform, float4(chroma.x, y, chroma.y, 1) + yuvOffset);
  return float4(clamp(rgb.rgb, yuvLimits.x, yuvLimits.y) * coverage, coverage);
}

// What a border sampler's alpha would be for a bilinear sample at uv of a picture of size texels whose outside is
// transparent: the weight of the texels inside it.
float planeCoverage(float2 uv, float2 size) {
  float2 c = saturate(min(uv * size + 0.5, (1 - uv) * size + 0.5));
  return c.x * c.y;
}

#endif
