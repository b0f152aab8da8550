// The object pixel shaders, chosen by TEXTURED (else vertex-coloured), DEPTH and NORMALS; PLANAR textured ones
// sample a 4:2:0 picture's three planes and convert them.
//
// With DEPTH the work buffers hold, per pixel, the depth of the nearest opaque surface (u1), one merged
// transparent layer (colour u2, depth u3) and with NORMALS the normals of the opaque surface and of the layer
// (u4, u5; w = shine, (0, 0, 0, -1) for none). Smaller depth values are nearer. They are rasterizer-ordered:
// overlapping fragments update them in draw order.
#include "Blend.hlsli"
#include "Object.hlsli"

#ifndef PLANAR
#define PLANAR 0
#endif

#if TEXTURED
Texture2D<float4> texture0 : register(t0);
SamplerState sampler0 : register(s0);
#endif
#if PLANAR
#include "Yuv.hlsli"
#endif
Texture2D<float4> frameBuffer : register(t1);
#if DEPTH
RasterizerOrderedTexture2D<float> depthBuffer : register(u1);
RasterizerOrderedTexture2D<float4> transparentBuffer : register(u2);
RasterizerOrderedTexture2D<float> transparentDepthBuffer : register(u3);
#endif
#if NORMALS
RasterizerOrderedTexture2D<float4> normalBuffer : register(u4);
RasterizerOrderedTexture2D<float4> normalTransparentBuffer : register(u5);
#endif

#if PLANAR
// One sample of the planes (a clamping sampler at s0), converted and covered as the border sampler of a
// converted picture would cover it.
float4 samplePlanes(float2 uv, float2 dx, float2 dy, float2 size) {
  return yuvToRgb(texture0.SampleGrad(sampler0, uv, dx, dy).r, planeCbCr.SampleGrad(sampler0, uv, dx, dy).rg,
                  planeCoverage(uv, size));
}
#endif

#if TEXTURED
// Minified sampling: one sample while the pixel covers less than 1.05 texels on both axes, else up to 16 x 16
// spread along the screen-space derivatives (the luma's, for planes).
float4 sampleTexture(float2 uv) {
  uint width, height;
  texture0.GetDimensions(width, height);
  float2 dx = ddx(uv);
  float2 dy = ddy(uv);
  int2 n = spreadCount(float2(width, height) * (abs(dx) + abs(dy)));
#if PLANAR
  const float2 size = float2(width, height);
  if (n.x == 1 && n.y == 1) return samplePlanes(uv, dx, dy, size);
  // sampleSpread's footprint, each sample converted on its own.
  float2 stepX = dx / n.x;
  float2 stepY = dy / n.y;
  float2 start = uv - 0.5 * (dx + dy) + 0.5 * (stepX + stepY);
  float4 sum = float4(0, 0, 0, 0);
  for (int j = 0; j < n.y; ++j) {
    for (int i = 0; i < n.x; ++i) sum += samplePlanes(start + stepX * i + stepY * j, stepX, stepY, size);
  }
  return sum / float(n.x * n.y);
#else
  if (n.x == 1 && n.y == 1) return texture0.SampleGrad(sampler0, uv, dx, dy);
  return sampleSpread(texture0, sampler0, uv, dx, dy, n);
#endif
}
#endif

float4 main(ObjectVertex input, bool frontFace : SV_IsFrontFace) : SV_Target {
  int2 p = int2(input.position.xy);
#if TEXTURED
  float4 color = sampleTexture(input.uv);
#else
  float4 color = input.color;
#endif
#if DEPTH
  float d = 51.2 / input.position.z;
  float opaqueDepth = depthBuffer[p];
  float coverage = opaqueDepth - d + 0.5;
  if (coverage <= 0) {  // hidden behind the opaque surface
    discard;
    return float4(0, 0, 0, 0);
  }
  float layerDepth = transparentDepthBuffer[p];
  float4 layer = transparentBuffer[p];
#endif
  if (blendMode(blend) != 0) {
    if (color.a < 0.001) {
      discard;
      return float4(0, 0, 0, 0);
    }
    float4 frame = loadTexel(frameBuffer, p);
#if DEPTH
    if (layerDepth < opaqueDepth) frame += layer * (1 - frame.a);
#endif
    color = composeBlend(blendMode(blend), color, frame);
  }
#if TEXTURED
  color *= input.color.x;
#endif
  color = blendPart(blend, color);
#if DEPTH
  if (coverage < 1) return color * coverage;  // straddles the stored surface: partly drawn, nothing stored
#if NORMALS
  float4 facing = float4(frontFace ? input.normal.xyz : -input.normal.xyz, input.normal.w);
#endif
  if (color.a < 0.99) {
    // Translucent: merged into the one transparent layer, drawn later by the resolve pass.
    if (color.a >= 0.001) {
      float layerAlpha = layer.a;
      if (layerDepth >= d) {
        transparentDepthBuffer[p] = d;
        transparentBuffer[p] = layer * (1 - color.a) + color;
#if NORMALS
        if (color.a >= (1 - color.a) * layerAlpha) normalTransparentBuffer[p] = facing;
#endif
      } else {
        transparentBuffer[p] = color * (1 - layerAlpha) + layer;
#if NORMALS
        if (layerAlpha < (1 - layerAlpha) * color.a) normalTransparentBuffer[p] = facing;
#endif
      }
    }
    discard;
    return float4(0, 0, 0, 0);
  }
  if (d < layerDepth) {  // the opaque surface hides the layer
    transparentDepthBuffer[p] = d;
    transparentBuffer[p] = float4(0, 0, 0, 0);
#if NORMALS
    normalTransparentBuffer[p] = float4(0, 0, 0, -1);
#endif
  }
  depthBuffer[p] = d;
#if NORMALS
  normalBuffer[p] = facing;
#endif
#endif
  return color;
}
