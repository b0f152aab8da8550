#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "media/gpu/Direct3DInstance.h"
#include "media/gpu/VertexBufferCommon.h"
#include "media/resource/ShaderResource.h"
#include "media/resource/ShaderStateResource.h"
#include "system/Matrix4.h"

namespace Gpu {
class Buffer;
class SamplerState;
class BlendState;
class ShaderResourceView;
}  // namespace Gpu

namespace Media {
class RenderBuffer;
class ResourceBuffer;
class VertexList;
class YuvPlanes;
}  // namespace Media

namespace Render {
class OutputView;
class VideoRenderContext;
}  // namespace Render

namespace Effect {

// The mix-in that draws an object's final image into the frame: the object matrix of its output view, the
// camera or group view in force, its alpha and its blend mode, with the 3-D object shader set. Blend modes are
// composed by the object pixel shader against a copy of the frame; the pipeline's blend state stays
// premultiplied "over". With a camera in force the drawing keeps depth and the transparent layer in the frame's
// work buffers (with lights also the normals), which the camera's lighting pass and resolve use at the end of
// its scope.
class OutputShaderEffect : public Media::Direct3DInstance,
                           public Resource::ShaderStateResource,
                           public Resource::ShaderResource {
 public:
  // A drawing by a given matrix rather than an object's view.
  struct DrawState {
    System::Matrix4 matrix = System::Matrix4::identity();
    float alpha = 1.0f;
    int32_t blend = 0;
    std::shared_ptr<Gpu::SamplerState> sampler;
    bool backFace = false;  // cull back faces
  };

  // The object constant block (160 bytes, vertex and pixel slot 0).
  struct ObjectConstants {
    float projection[4][4];
    float alpha;
    int32_t blend;
    int32_t texelOffset[2];  // the aligned draws' image texel of target pixel (0, 0)
    float normalWorld[4][4];
    float shine;
    float unused1[3];
  };
  static_assert(sizeof(ObjectConstants) == 160);

  // The blend mode the object shaders carry out: 0 for values of 20 and above and for negative ones.
  static int32_t drawableBlend(int32_t blend) { return blend < 0 || blend >= 20 ? 0 : blend; }
  // Opacity limited to 0 .. 1 (0 for NaN), so no value outside the premultiplied range reaches the picture.
  static float drawableAlpha(float alpha);

  // The common draw (every layer of a composition, a full-frame movie) has a pixel shader of its own that reads
  // texels exactly: a quad of the image's own size that the projection (object x view, row vectors) places on
  // whole pixels of a target of the given size, unrotated and unmirrored, at opacity 1 with blend mode 0. Gives
  // the image texel of target pixel (0, 0) for such a draw, nothing for any other. Corners within 1/1000 pixel
  // of whole pixels count as on them: the sampled form's result differs from the exact texel by less than its
  // own rounding there.
  static std::optional<std::array<int32_t, 2>> alignedTexelOffset(const System::Matrix4& projection, float alpha,
                                                                  int32_t blend, uint32_t targetWidth,
                                                                  uint32_t targetHeight, uint32_t imageWidth,
                                                                  uint32_t imageHeight);
  // On unless a benchmark or test turns it off to measure or compare the sampled form; process-wide.
  static std::atomic<bool> alignedDrawing;

  // The image with the object's full transform into the frame.
  void drawObject(Render::VideoRenderContext& context, Media::RenderBuffer& renderBuffer, Media::ResourceBuffer& image);
  // The image unscaled and unrotated, pixel-aligned at the offset of the context's position and centre, with the
  // output view's alpha and blend mode.
  void drawObjectPlain(Render::VideoRenderContext& context, Media::RenderBuffer& renderBuffer,
                       Media::ResourceBuffer& image);
  // The transformed drawing into an image instead of the frame; the blend mode is taken as it is, and modes of
  // 20 and above are added onto the target.
  void drawObjectToBuffer(const DrawState& state, Media::ResourceBuffer& target, Media::ResourceBuffer& source,
                          const std::shared_ptr<Media::VertexList>& vertexList);
  // The off-screen drawing: transformed, alpha 1, blend mode 0.
  void drawObjectToImage(Render::VideoRenderContext& context, Media::ResourceBuffer& target,
                         Media::ResourceBuffer& source);
  // An image by a matrix into the frame (the 3-D transitions); without keepBlendState the image replaces what
  // it covers.
  void drawImageWithMatrix(const DrawState& state, Media::RenderBuffer& renderBuffer, Media::ResourceBuffer& image,
                           bool keepBlendState);
  // The camera scope's lighting pass: the frame, then the transparent layer, multiplied by the light of their
  // normals. corners are the view vectors at the four corners of the frame (top left, top right, bottom right,
  // bottom left).
  void applyLights(Media::RenderBuffer& renderBuffer, const System::Vector4 corners[4]);
  // The camera scope's transparent layer drawn over the frame where it lies in front.
  void resolveTransparency(Media::RenderBuffer& renderBuffer);

 protected:
  OutputShaderEffect();
  ~OutputShaderEffect();
  OutputShaderEffect(const OutputShaderEffect&) = delete;
  OutputShaderEffect& operator=(const OutputShaderEffect&) = delete;

  // The block an output uploads its object constants into; the shader set's unless the class keeps its own.
  virtual const std::shared_ptr<Gpu::Buffer>& objectConstantBuffer();

  // Shared steps. The caller holds the context lock.
  void setDrawStates(const std::shared_ptr<Gpu::SamplerState>& sampler, bool backFace, bool suppliedVertexList);
  void updateObjectConstants(const ObjectConstants& constants);
  void bindCameraTargets(Media::RenderBuffer& renderBuffer);
  void drawVertexList(Media::ResourceBuffer& image, Media::VertexList& vertexList);
  // The vertex list's textured quads from a 4:2:0 picture's planes (the plain pair bound); aligned: the quad is
  // on whole pixels (alignedTexelOffset, its offset in the bound constants).
  void drawPlanes(Media::YuvPlanes& planes, Media::VertexList& vertexList, bool aligned);
  // Runs draw (which binds the target and draws) once, or twice where the target clamps a negative composition
  // (Shader::BlendStateList::drawsInParts): the positive part with the bound state, then the negative part with
  // reverse subtraction, the bound state restored after. Both compose against the same backdrop copy at t1,
  // bound again for the second draw as a draw unbinds its textures.
  void drawInParts(ObjectConstants& constants, int targetFormat,
                   const std::shared_ptr<Gpu::ShaderResourceView>& backdrop,
                   const std::shared_ptr<Gpu::BlendState>& boundState, const std::function<void()>& draw);

 private:
  // Steps 4 to 12 of the plain (non-camera) transformed drawing into a frame or an image; the perspective
  // vanishes towards the offset.
  template <class Target>
  void drawFlat(Target& target, Media::ResourceBuffer& source, const System::Matrix4& matrix, float offsetX,
                float offsetY, float alpha,
                int32_t blend, const std::shared_ptr<Gpu::SamplerState>& sampler, bool backFace,
                const std::shared_ptr<Media::VertexList>& vertexList, int blendStateOverride);
  // The aligned texel offset (into the constants) when the draw may take the exact pixel shader: the plain quad
  // with the default sampler, "over" blending and alignedTexelOffset's conditions.
  static bool placeAligned(ObjectConstants& constants, const System::Matrix4& projection, uint32_t targetWidth,
                           uint32_t targetHeight, const Media::ResourceBuffer& image,
                           const std::shared_ptr<Gpu::SamplerState>& sampler,
                           const std::shared_ptr<Media::VertexList>& vertexList);

  // The full-screen quad of the lighting pass (40-byte vertices), made on first use.
  Media::VertexBufferCommon lightQuad_;
};

}  // namespace Effect
