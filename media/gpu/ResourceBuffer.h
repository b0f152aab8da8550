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
class YuvPlanes;

// A GPU image: one 2-D texture in a DXGI format with its views made on first use. Images in the working format,
// the mask format or R32_FLOAT can be drawn into and cleared; other formats are read-only sources.
//
// Two forms serve speed. A shared image reads a texture that a keeper (the still-image cache) holds: whatever
// writes into it (a render target, an unordered-access view, a clear, a 2-D drawing) first makes the texture its
// own copy, so the kept picture never changes. A planar image is a 4:2:0 picture still as its planes (planes set,
// no texture): the output stage draws it as it is, and materialize converts it into the working format for
// anything else.
class ResourceBuffer : public Resource::ShaderResource, public Resource::ShaderStateResource, public Direct3DInstance {
 public:
  static constexpr uint32_t kMaxSide = 16384;

  // In the working format; sides clamped to 16384; no texture for 0 x 0.
  ResourceBuffer(uint32_t width, uint32_t height);
  ResourceBuffer(uint32_t width, uint32_t height, int format);
  ~ResourceBuffer();

  static std::unique_ptr<ResourceBuffer> create(uint32_t width, uint32_t height, int format);
  // A new image (sides clamped; the working format unless one is given) whose maker writes every texel before
  // anything reads one (a full-image pass, a whole copy): not cleared, usually a texture of the device's pool.
  static std::unique_ptr<ResourceBuffer> createOverwritten(uint32_t width, uint32_t height, int format = -1);
  // Null for a null image. An image in the working format is uploaded as it is; others are converted into it on
  // the GPU (ResourceConvert).
  static std::unique_ptr<ResourceBuffer> createFromImage(const ImageBuffer* image);

  // A still picture kept on the GPU (the still-image cache), reused while its CPU image is the same object:
  // converted once, then shared by every image made from it.
  static std::unique_ptr<ResourceBuffer> createFromKeptImage(const std::shared_ptr<const ImageBuffer>& image);
  // An image reading the texture (and view) a keeper holds; it is copied before anything writes into it.
  static std::unique_ptr<ResourceBuffer> createShared(int format, std::shared_ptr<Gpu::Texture2D> texture,
                                                      std::shared_ptr<Gpu::ShaderResourceView> view);
  // A 4:2:0 picture (format 106) as its planes, drawn by the output stage as it is; other images as
  // createFromImage makes them.
  static std::unique_ptr<ResourceBuffer> createFromPlanes(const ImageBuffer* image);

  // Takes the image's size and format (YUY2 107 becomes 69) and its pixels; no clamping.
  void uploadImage(const ImageBuffer& image);
  void createTexture2D(const void* data = nullptr, uint32_t rowPitch = 0);
  // A texture of the image's size and format that its maker writes whole before anything reads it: not cleared.
  void createOverwrittenTexture();
  const std::shared_ptr<Gpu::ShaderResourceView>& createShaderResourceView();
  const std::shared_ptr<Gpu::RenderTargetView>& createRenderTargetView();
  const std::shared_ptr<Gpu::UnorderedAccessView>& createUnorderedAccessView();
  void releaseTexture();
  // Whether the texture is a keeper's (read-only until a write copies it).
  bool isShared() const { return shared_; }
  // Makes the texture this image's own: a copy of a shared one; nothing for an image that owns its texture.
  void makeOwn();
  // Whether the image is a planar picture not converted yet.
  bool isPlanar() const { return planes != nullptr; }
  // Converts a planar picture into the working format (its texture made, the planes dropped); nothing otherwise.
  void materialize();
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
  std::shared_ptr<YuvPlanes> planes;

 private:
  void createTexture(const void* data, uint32_t rowPitch, bool overwritten);
  bool shared_ = false;
};

}  // namespace Media
