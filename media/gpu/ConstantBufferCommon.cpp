/*
 * Creates whole constant buffers on the service's device and replaces their contents through its
 * immediate context.
 */
#include "media/gpu/ConstantBufferCommon.h"

#include "media/gpu/Direct3DService.h"
#include "platform/gpu/Buffer.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "system/Exception.h"

namespace Media {

void ConstantBufferCommon::create(std::shared_ptr<Gpu::Buffer>& buffer, const void* data, uint32_t size) {
  // The old buffer is dropped first, so the caller no longer holds it even when creation then
  // throws.
  buffer.reset();
  if (Gpu::Result r = Direct3DService::Get().device->createBuffer({size, Gpu::kBindConstantBuffer}, data, &buffer);
      Gpu::failed(r)) {
    throw System::Exception::fromHResult("Direct3DService::Get().device->CreateBuffer",
                                         "Media::ConstantBufferCommon::create", r);
  }
}

// The size comes from the buffer itself, so data must cover all of it.
void ConstantBufferCommon::update(const std::shared_ptr<Gpu::Buffer>& buffer, const void* data) {
  Direct3DService::Get().context->updateSubresource(buffer, data);
}

}  // namespace Media
