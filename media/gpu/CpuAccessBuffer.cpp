/*
 * Creates the CPU-readable texture that read-backs copy into, throwing if the device refuses it.
 */
#include "media/gpu/CpuAccessBuffer.h"

#include "media/gpu/Direct3DService.h"
#include "platform/gpu/Device.h"
#include "system/Exception.h"

namespace Media {

CpuAccessBuffer::CpuAccessBuffer(uint32_t width, uint32_t height, int format) {
  Gpu::Texture2DDesc desc;
  desc.width = width;
  desc.height = height;
  desc.format = format;
  // With no bind flags it cannot be bound to the pipeline; it only takes copies and is mapped for
  // reading.
  desc.bindFlags = 0;
  desc.cpuRead = true;
  if (Gpu::Result r = Direct3DService::Get().device->createTexture2D(desc, nullptr, &texture); Gpu::failed(r)) {
    throw System::Exception::fromHResult("Direct3DService::Get().device->CreateTexture2D",
                                         "Media::CpuAccessBuffer::CpuAccessBuffer", r);
  }
}

}  // namespace Media
