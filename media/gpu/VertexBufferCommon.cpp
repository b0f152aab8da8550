/*
 * Creates the GPU buffer behind a vertex buffer record and turns any failure into an exception.
 */
#include "media/gpu/VertexBufferCommon.h"

#include "media/gpu/Direct3DService.h"
#include "platform/gpu/Buffer.h"
#include "platform/gpu/Device.h"
#include "system/Exception.h"

namespace Media {

void VertexBufferCommon::create(VertexBufferCommon& record, const void* data, uint32_t count, uint32_t stride) {
  // Count and stride are stored even when creation then throws.
  record.vertexCount = count;
  record.stride = stride;
  record.buffer.reset();
  // The size is computed in 64 bits, so 2^30 vertices of 40 bytes exceed UINT32_MAX and fail as
  // kInvalidArgument instead of wrapping.
  uint64_t bytes = uint64_t(count) * stride;
  Gpu::Result r = Gpu::kInvalidArgument;
  if (bytes <= UINT32_MAX) {
    r = Direct3DService::Get().device->createBuffer({uint32_t(bytes), Gpu::kBindVertexBuffer}, data, &record.buffer);
  }
  if (Gpu::failed(r)) {
    throw System::Exception::fromHResult("Direct3DService::Get().device->CreateBuffer",
                                         "Media::VertexBufferCommon::create", r);
  }
}

}  // namespace Media
