#include "media/gpu/FrameImage.h"

#include <cstring>

#include "media/gpu/CpuAccessBuffer.h"
#include "media/gpu/RenderBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Texture2D.h"
#include "system/Exception.h"

namespace Media {

void FrameImage::setRenderBuffer(RenderBuffer& buffer) {
  Gpu::MappedSubresource mapped;
  std::shared_ptr<Gpu::Texture2D> staging;
  {
    auto lock = Direct3D.lock();
    std::unique_ptr<ResourceBuffer> holder;
    std::shared_ptr<Gpu::ShaderResourceView> source = buffer.singleSampleView(holder);
    RenderBuffer temporary(28, {1, 0});
    temporary.createTexture2D(buffer.width, buffer.height);
    shaderList->pixelShader(Resource::ShaderList::kCopy).draw(temporary, source, nullptr);
    CpuAccessBuffer access(buffer.width, buffer.height, 28);
    Direct3D.context->copyResource(access.texture, temporary.texture);
    if (Gpu::Result r = Direct3D.context->map(access.texture, &mapped); Gpu::failed(r)) {
      throw System::Exception::fromHResult("Direct3D.context->Map", "Media::FrameImage::setRenderBuffer", r);
    }
    staging = access.texture;
  }
  {
    std::lock_guard<std::mutex> guard(mutex_);
    image_.format = 28;
    image_.allocate(buffer.width, buffer.height, mapped.rowPitch);
    std::memcpy(image_.pixels.data, mapped.data, image_.pixels.size);
  }
  Direct3D.context->unmap(staging);
}

}  // namespace Media
