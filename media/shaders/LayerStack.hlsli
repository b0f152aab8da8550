// LAYERS layers (0 to 8) on whole pixels at their own size, composed "over" one another in order (the first
// lowest), the result to be drawn "over" the frame: one pass, one blend, where each layer alone would be a pass of
// its own. "over" is associative, so this is the picture of the layers drawn one by one (kept in float between
// layers). Each count is a shader of its own (LayerStack1_ps .. LayerStack8_ps), chosen with the pipeline: a loop
// over a count in the constants is neither unrolled nor free of a branch on the constants alone, and the software
// driver compiles the shader anew for each new value of such a constant and keeps every copy.
//
// With ON_PLANES the layers lie over a 4:2:0 movie picture that covers the whole target (LayerStackOnPlanes0_ps ..
// LayerStackOnPlanes8_ps): its planes are read and converted as the exact object draw of planes does, and the
// result, every pixel of the target, is written with blending off. The frame's first full write then is the
// composed picture, not the movie's picture first and the layers' blend over it after.
cbuffer Layers : register(b0) {
  int4 rects[8];        // left, top, right, bottom in target pixels; texel (0, 0) at (left, top)
  int4 planes;          // ON_PLANES: the luma texel of target pixel (0, 0) (x, y)
  float4 planesUv;      // ON_PLANES: the texture coordinate of pixel (0, 0)'s centre (zw) and its step per pixel (xy)
};
Texture2D<float4> layer0 : register(t0);
Texture2D<float4> layer1 : register(t1);
Texture2D<float4> layer2 : register(t2);
Texture2D<float4> layer3 : register(t3);
Texture2D<float4> layer4 : register(t4);
Texture2D<float4> layer5 : register(t5);
Texture2D<float4> layer6 : register(t6);
Texture2D<float4> layer7 : register(t7);

// No test of the pixel against the layer's rectangle: a layer's texture is its rectangle's size, and the device
// reads every texel outside a texture as transparent black (robust image access, which the GPU layer requires;
// the layers are in the working format, which has alpha), the one value that leaves "over" unchanged.
float4 over(Texture2D<float4> layer, int4 rect, int2 p, float4 below) {
  const float4 c = layer.Load(int3(p - rect.xy, 0));
  return c + below * (1 - c.a);
}

#ifdef ON_PLANES
Texture2D<float4> planeY : register(t8);
SamplerState planeSampler : register(s0);  // linear, clamped
#define KV_YUV_CHROMA_REGISTER t9
#include "Yuv.hlsli"

// The movie's pixel at p: its luma read exactly, its chroma sampled at the pixel's texture coordinate (its
// colours as the working format holds them, before the layers go over them).
float4 movie(int2 p) {
  const float2 uv = float2(p) * planesUv.xy + planesUv.zw;
  return yuvToRgb(planeY.Load(int3(p + planes.xy, 0)).r, planeCbCr.SampleLevel(planeSampler, uv, 0).rg, 1);
}
#endif

float4 main(float4 position : SV_Position) : SV_Target {
  const int2 p = int2(position.xy);
#ifdef ON_PLANES
  float4 c = movie(p);
#else
  float4 c = float4(0, 0, 0, 0);
#endif
#if LAYERS > 0
  c = over(layer0, rects[0], p, c);
#endif
#if LAYERS > 1
  c = over(layer1, rects[1], p, c);
#endif
#if LAYERS > 2
  c = over(layer2, rects[2], p, c);
#endif
#if LAYERS > 3
  c = over(layer3, rects[3], p, c);
#endif
#if LAYERS > 4
  c = over(layer4, rects[4], p, c);
#endif
#if LAYERS > 5
  c = over(layer5, rects[5], p, c);
#endif
#if LAYERS > 6
  c = over(layer6, rects[6], p, c);
#endif
#if LAYERS > 7
  c = over(layer7, rects[7], p, c);
#endif
  return c;
}
