#pragma once

#include <cstdint>
#include <memory>

namespace Gpu {
class ShaderResourceView;
class UnorderedAccessView;
}  // namespace Gpu

namespace Media {

class RenderBuffer;
class ResourceBuffer;

// A named image bound for one call of a script's own shader: as the render target, as a texture, as a storage
// image, or as a snapshot texture (a GPU copy made on the call and kept while the binding lives) for an image
// that is input and output of the same call. Two forms: a GPU image (ShaderResourceBuffer) and a frame's render
// buffer (ShaderRenderBuffer). The caller holds the GPU context lock.
class ShaderBufferInstance {
 public:
  virtual ~ShaderBufferInstance();
  // The only render target, with the viewport of its size.
  virtual void bindRenderTarget() = 0;
  virtual std::shared_ptr<Gpu::ShaderResourceView> shaderResourceView() = 0;
  virtual std::shared_ptr<Gpu::UnorderedAccessView> unorderedAccessView() = 0;
  virtual std::shared_ptr<Gpu::ShaderResourceView> snapshotResourceView() = 0;
  // The bound image itself: the same buffer named twice is one identity.
  virtual const void* buffer() const = 0;
  virtual uint32_t width() const = 0;
  virtual uint32_t height() const = 0;
};

class ShaderResourceBuffer : public ShaderBufferInstance {
 public:
  // The image stays alive with the binding (a cache entry may be dropped while a call runs).
  explicit ShaderResourceBuffer(std::shared_ptr<ResourceBuffer> image);
  ~ShaderResourceBuffer() override;
  void bindRenderTarget() override;
  std::shared_ptr<Gpu::ShaderResourceView> shaderResourceView() override;
  std::shared_ptr<Gpu::UnorderedAccessView> unorderedAccessView() override;
  std::shared_ptr<Gpu::ShaderResourceView> snapshotResourceView() override;
  const void* buffer() const override { return image_.get(); }
  uint32_t width() const override;
  uint32_t height() const override;

 private:
  std::shared_ptr<ResourceBuffer> image_;
  std::unique_ptr<ResourceBuffer> snapshot_;
};

class ShaderRenderBuffer : public ShaderBufferInstance {
 public:
  explicit ShaderRenderBuffer(RenderBuffer& frame);
  ~ShaderRenderBuffer() override;
  void bindRenderTarget() override;
  // A multisampled frame is read through a resolved copy.
  std::shared_ptr<Gpu::ShaderResourceView> shaderResourceView() override;
  std::shared_ptr<Gpu::UnorderedAccessView> unorderedAccessView() override;
  std::shared_ptr<Gpu::ShaderResourceView> snapshotResourceView() override;
  const void* buffer() const override { return &frame_; }
  uint32_t width() const override;
  uint32_t height() const override;

 private:
  RenderBuffer& frame_;
  std::unique_ptr<ResourceBuffer> resolved_;
  std::unique_ptr<ResourceBuffer> snapshot_;
};

}  // namespace Media
