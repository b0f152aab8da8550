#pragma once

#include <array>
#include <memory>

#include "media/gpu/PixelShader.h"
#include "media/gpu/VertexBufferCommon.h"
#include "media/gpu/VertexBufferQuad.h"
#include "media/gpu/VertexRecords.h"
#include "media/gpu/VertexShader.h"

namespace Gpu {
class Buffer;
}

namespace Media {
class Direct3DService;
}

namespace Resource {

// The GPU programs the system ships and every part may use: 27 full-frame pixel shaders, the two full-frame
// vertex shaders with their quads, one shared 16-byte constant buffer, and the 3-D object set (9 pixel and 7
// vertex shaders, two one-quad vertex buffers and its 160-byte constant buffer). Everything is created at
// construction; users address the shaders by number.
class ShaderList {
 public:
  // The full-frame pixel shaders. Unless named, each reads texture0 (t0) at its pixel; b0 blocks in brackets.
  enum PixelIndex : int {
    kYuvToRgb = 0,  // [transform float4x4 rows, offset float4]
    kRgbToYuv = 1,  // same block
    kCopy = 2,
    kColorFill = 3,          // [color]; no texture
    kWhiteFill = 4,          // no texture
    kOffsetCopy = 5,         // [offset int2]; transparent outside
    kClampedOffsetCopy = 6,  // [offset int2]; clamped to the source
    kDoubleCopy = 7,         // t0 to target 0, t1 to target 1
    kColorByAlpha = 8,       // [color]
    kAlphaScale = 9,         // [alpha]
    kOffsetAlphaScale = 10,  // [alpha, offset int2 at byte 4]
    kSampledCopy = 11,       // sampler s0 at the texture coordinate
    kPremultiply = 12,
    kUnpremultiply = 13,
    kOpaque = 14,
    kPremultipliedClamp = 15,
    kSaturate = 16,
    kReduceHorizontal = 17,        // [step int, offset int]
    kReduceVertical = 18,          // same block
    kResample = 19,                // [inverseRatio float2]; s0
    kBrightPass = 20,              // [threshold, ratio, limit]
    kExponentialEncode = 21,       // [base]
    kLogarithmicDecode = 22,       // [baseInverse]
    kLuminanceMask = 23,           // [limitMin, limitMax, scale float2]; s0
    kBlendComposition = 24,        // [blend int, alpha]; t1 the frame
    kOffsetBlendComposition = 25,  // [blend int, alpha, offset int2 at byte 8]; t1 the frame
    kYuvPlanesToRgb = 26,          // a 4:2:0 picture's planes (media/gpu/YuvPlanes.h); s0 for the chroma
  };
  static constexpr int kPixelShaderCount = 27;
  // The layer stacks (RenderBuffer::addLayer), one shader per count of layers, 1 to kLayerStackMost:
  // [rects int4[8], planes int4, planesUv float4]; layer i at t<i>. Those on a movie's planes
  // (RenderBuffer::setBasePlanes), 0 to kLayerStackMost layers, read its luma at t8, its chroma at t9 (s0
  // linear clamped), its conversion block at b1, the luma texel of pixel (0, 0) in planes and the chroma's
  // texture coordinates in planesUv.
  static constexpr int kLayerStackMost = 8;
  static constexpr uint32_t kLayerStackConstantSize = 160;

  // The 3-D object set: pixel shaders 0 to 11 and vertex shaders 0 to 6 within it.
  enum ObjectPixelIndex : int {
    kObjectTextured = 0,
    kObjectTexturedDepth = 1,
    kObjectTexturedNormal = 2,
    kObjectLighting = 3,
    kObjectResolve = 4,
    kObjectColored = 5,
    kObjectColoredDepth = 6,
    kObjectColoredNormal = 7,
    kObjectTexturedPlanar = 8,  // kObjectTextured for a 4:2:0 picture's planes (media/gpu/YuvPlanes.h)
    // kObjectTextured and kObjectTexturedPlanar for a quad on whole pixels at its own size: texels read exactly
    // (texelOffset of the block), vertex alpha 1.
    kObjectTexturedAligned = 9,
    kObjectTexturedPlanarAligned = 10,
    // kObjectLighting times the target's copy (t1), written with blending off: for fixed-point targets.
    kObjectLightingOnFrame = 11,
  };
  enum ObjectVertexIndex : int {
    kObjectVertexTextured = 0,
    kObjectVertexTexturedDepth = 1,
    kObjectVertexTexturedNormal = 2,
    kObjectVertexColored = 3,
    kObjectVertexColoredDepth = 4,
    kObjectVertexColoredNormal = 5,
    kObjectVertexPass = 6,
  };
  static constexpr int kObjectPixelShaderCount = 12;
  static constexpr int kObjectVertexShaderCount = 7;
  // The object set's constant block: projection float4x4 (0), alpha (64), blend int (68), texelOffset int2 (72),
  // normalWorld float4x4 (80), shine (144). Matrices are stored row after row and applied to row vectors.
  static constexpr uint32_t kObjectConstantSize = 160;

  explicit ShaderList(Media::Direct3DService& direct3D);
  ~ShaderList();
  ShaderList(const ShaderList&) = delete;
  ShaderList& operator=(const ShaderList&) = delete;

  // Out-of-range numbers throw.
  Media::PixelShader& pixelShader(int index);
  Media::PixelShader& objectPixelShader(int index);
  Media::VertexShader& objectVertexShader(int index);
  // 1 to kLayerStackMost layers, 0 to kLayerStackMost on a movie's planes.
  Media::PixelShader& layerStack(int layers, bool onPlanes);

  // Members in the order of construction (the reverse of destruction).
 private:
  std::array<std::unique_ptr<Media::PixelShader>, kPixelShaderCount> pixelShaders_;
  // [onPlanes][count of layers]; [0][0] stays empty.
  std::unique_ptr<Media::PixelShader> layerStacks_[2][kLayerStackMost + 1];

 public:
  // The full-frame part: position-only and position-and-texture-coordinate vertex shaders, each with its quad
  // covering clip space (texture v is 1 at the bottom).
  Media::VertexShader positionVertexShader;
  Media::VertexShader texturedVertexShader;
  Media::VertexBufferCommon positionQuad;  // 12-byte vertices
  Media::VertexBufferCommon texturedQuad;  // 28-byte vertices
  // One 16 bytes shared by every user: each fills it whole and draws right after on the same thread.
  std::shared_ptr<Gpu::Buffer> constantBuffer;
  // The layer stacks' block (kLayerStackConstantSize bytes), used the same way.
  std::shared_ptr<Gpu::Buffer> layerStackConstants;

 private:
  std::array<std::unique_ptr<Media::PixelShader>, kObjectPixelShaderCount> objectPixelShaders_;
  std::array<std::unique_ptr<Media::VertexShader>, kObjectVertexShaderCount> objectVertexShaders_;

 public:
  // The object set's one-quad buffers (28- and 40-byte vertices) and constant buffer.
  Media::VertexBufferQuad<Media::Vertex28> objectQuad28;
  Media::VertexBufferQuad<Media::Vertex40> objectQuad40;
  std::shared_ptr<Gpu::Buffer> objectConstantBuffer;
};

}  // namespace Resource
