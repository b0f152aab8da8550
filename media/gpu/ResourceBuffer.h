#pragma once

#include <cstdint>
#include <memory>

#include "media/gpu/Direct3DInstance.h"
#include "media/resource/ShaderResource.h"
#include "media/resource/ShaderStateResource.h"

namespace Gpu {
class Texture2D;
class ShaderResourceView;
class RenderTargetView;
class UnorderedAccessView;
}  // namespace Gpu

namespace Media {

class ImageBuffer;
class RenderTargetDirect3D;

// A GPU image: one 2-D texture in a DXGI format with its views made on first use. Images in the working format,
// the mask format or R32_FLOAT can be drawn into and cleared; other formats are read-only sources.
class ResourceBuffer : public Resource::ShaderResource, public Resource::ShaderStateResource, public Direct3DInstance {
 public:
  static constexpr uint32_t kMaxSide = 16384;

  // In the working format; sides clamped to 16384; no texture for 0 x 0.
  ResourceBuffer(uint32_t width, uint32_t height);
  ResourceBuffer(uint32_t width, uint32_t height, int format);
  ~ResourceBuffer();

  static std::unique_ptr<ResourceBuffer> create(uint32_t width, uint32_t height, int format);
  // Null for a null image. An image in the working format is uploaded as it is; others are converted into it on
  // the GPU (ResourceConvert).
  static std::unique_ptr<ResourceBuffer> createFromImage(const ImageBuffer* image);

  // Takes the image's size and format (YUY2 107 becomes 69) and its pixels; no clamping.
  void uploadImage(const ImageBuffer& image);
  void createTexture2D(const void* data = nullptr, uint32_t rowPitch = 0);
  const std::shared_ptr<Gpu::ShaderResourceView>& createShaderResourceView();
  const std::shared_ptr<Gpu::RenderTargetView>& createRenderTargetView();
  const std::shared_ptr<Gpu::UnorderedAccessView>& createUnorderedAccessView();
  void releaseTexture();
  // Every texel (v, v, v, v), through the unordered-access view.
  void clear(float v);
  std::unique_ptr<ResourceBuffer> clone();
  // A transparent canvas with this image placed at (x, y); the part outside the canvas is cut.
  std::unique_ptr<ResourceBuffer> cloneCanvas(uint32_t width, uint32_t height, int x, int y);
  // The source rectangle to (0, 0); a rectangle that leaves the source copies nothing.
  void copyRegion(ResourceBuffer& source, uint32_t left, uint32_t top, uint32_t width, uint32_t height);
  int getFormat() const { return format; }
  // A 2-D drawing target on the image (media/RenderTargetDirect3D.h); formats that cannot be drawn into give a
  // target through which drawing has no effect.
  RenderTargetDirect3D getSurface();

  uint32_t width = 0;
  uint32_t height = 0;
  int format = 0;
  std::shared_ptr<Gpu::Texture2D> texture;
  std::shared_ptr<Gpu::RenderTargetView> renderTargetView;
  std::shared_ptr<Gpu::ShaderResourceView> shaderResourceView;
  std::shared_ptr<Gpu::UnorderedAccessView> unorderedAccessView;
};

}  // namespace Media
