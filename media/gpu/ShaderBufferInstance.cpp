/*
 * Implements the two bindings of a script shader's named image: one over a shared GPU image and
 * one over a frame's render buffer. Both hand out views and sizes from the object they wrap, and
 * set render targets through the service's global instance. Each makes its snapshot copy on the
 * first request and returns it again on later ones.
 */
#include "media/gpu/ShaderBufferInstance.h"

#include "media/gpu/Direct3DService.h"
#include "media/gpu/RenderBuffer.h"
#include "media/gpu/ResourceBuffer.h"

namespace Media {

ShaderBufferInstance::~ShaderBufferInstance() = default;

ShaderResourceBuffer::ShaderResourceBuffer(std::shared_ptr<ResourceBuffer> image) : image_(std::move(image)) {}

ShaderResourceBuffer::~ShaderResourceBuffer() = default;

void ShaderResourceBuffer::bindRenderTarget() { Direct3DService::Get().setRenderTarget(*image_); }

std::shared_ptr<Gpu::ShaderResourceView> ShaderResourceBuffer::shaderResourceView() {
  return image_->createShaderResourceView();
}

std::shared_ptr<Gpu::UnorderedAccessView> ShaderResourceBuffer::unorderedAccessView() {
  return image_->createUnorderedAccessView();
}

std::shared_ptr<Gpu::ShaderResourceView> ShaderResourceBuffer::snapshotResourceView() {
  // The copy is taken once, so later snapshot requests in the same binding see the image as it was
  // at the first request, without later writes.
  if (!snapshot_) snapshot_ = image_->clone();
  return snapshot_->createShaderResourceView();
}

uint32_t ShaderResourceBuffer::width() const { return image_->width; }
uint32_t ShaderResourceBuffer::height() const { return image_->height; }

ShaderRenderBuffer::ShaderRenderBuffer(RenderBuffer& frame) : frame_(frame) {}

ShaderRenderBuffer::~ShaderRenderBuffer() = default;

void ShaderRenderBuffer::bindRenderTarget() { Direct3DService::Get().setRenderTarget(frame_); }

std::shared_ptr<Gpu::ShaderResourceView> ShaderRenderBuffer::shaderResourceView() {
  // resolved_ is a member, so the resolved copy of a multisampled frame lives as long as the
  // binding that handed out its view.
  return frame_.singleSampleView(resolved_);
}

std::shared_ptr<Gpu::UnorderedAccessView> ShaderRenderBuffer::unorderedAccessView() {
  return frame_.createUnorderedAccessView();
}

std::shared_ptr<Gpu::ShaderResourceView> ShaderRenderBuffer::snapshotResourceView() {
  // The snapshot comes from the frame's own copy routine rather than clone, since a frame is not a
  // ResourceBuffer.
  if (!snapshot_) snapshot_ = frame_.createResourceBuffer(true);
  return snapshot_->createShaderResourceView();
}

uint32_t ShaderRenderBuffer::width() const { return frame_.width; }
uint32_t ShaderRenderBuffer::height() const { return frame_.height; }

}  // namespace Media
