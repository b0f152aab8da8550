#include "media/gpu/RenderBuffer.h"

#include <cstring>

#include "media/gpu/CpuAccessBuffer.h"
#include "media/gpu/FrameReadBack.h"
#include "media/gpu/ImageBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/gpu/ResourceConvert.h"
#include "media/resource/ResourceService.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/RenderTargetView.h"
#include "platform/gpu/ShaderResourceView.h"
#include "platform/gpu/Texture2D.h"
#include "platform/gpu/UnorderedAccessView.h"
#include "system/Exception.h"

namespace Media {

RenderBuffer::RenderBuffer() : format(Direct3D.pixelFormat), sampleDesc(Direct3D.frameSampleDesc) {}

RenderBuffer::RenderBuffer(int f, Gpu::SampleDesc sample) : format(f), sampleDesc(sample) {}

RenderBuffer::~RenderBuffer() {
  releaseTexture();
  lights.clear();
  for (auto& w : workBuffers) w.reset();
}

void RenderBuffer::releaseTexture() {
  unorderedAccessView.reset();
  shaderResourceView.reset();
  renderTargetView.reset();
  texture.reset();
}

void RenderBuffer::createTexture2D(uint32_t w, uint32_t h, bool overwritten) {
  if (texture && w == width && h == height) return;
  width = w;
  height = h;
  releaseTexture();
  Gpu::Texture2DDesc desc;
  desc.width = w;
  desc.height = h;
  desc.format = format;
  desc.sample = sampleDesc;
  desc.overwritten = overwritten;
  desc.bindFlags = Gpu::kBindRenderTarget;
  if (sampleDesc.count == 1) {
    desc.bindFlags |= Gpu::kBindShaderResource;
    if (format == Direct3D.pixelFormat) desc.bindFlags |= Gpu::kBindUnorderedAccess;
  }
  if (Gpu::Result r = Direct3D.device->createTexture2D(desc, nullptr, &texture); Gpu::failed(r)) {
    throw System::Exception::fromHResult("Direct3D.device->CreateTexture2D", "Media::RenderBuffer::createTexture2D", r);
  }
}

const std::shared_ptr<Gpu::RenderTargetView>& RenderBuffer::createRenderTargetView() {
  if (!renderTargetView) {
    if (Gpu::Result r = Direct3D.device->createRenderTargetView(texture, &renderTargetView); Gpu::failed(r)) {
      throw System::Exception::fromHResult("Direct3D.device->CreateRenderTargetView",
                                           "Media::RenderBuffer::createRenderTargetView", r);
    }
  }
  return renderTargetView;
}

const std::shared_ptr<Gpu::ShaderResourceView>& RenderBuffer::createShaderResourceView() {
  if (!shaderResourceView) {
    if (Gpu::Result r = Direct3D.device->createShaderResourceView(texture, &shaderResourceView); Gpu::failed(r)) {
      throw System::Exception::fromHResult("Direct3D.device->CreateShaderResourceView",
                                           "Media::RenderBuffer::createShaderResourceView", r);
    }
  }
  return shaderResourceView;
}

const std::shared_ptr<Gpu::UnorderedAccessView>& RenderBuffer::createUnorderedAccessView() {
  if (!unorderedAccessView) {
    if (Gpu::Result r = Direct3D.device->createUnorderedAccessView(texture, &unorderedAccessView); Gpu::failed(r)) {
      throw System::Exception::fromHResult("Direct3D.device->CreateUnorderedAccessView",
                                           "Media::RenderBuffer::createUnorderedAccessView", r);
    }
  }
  return unorderedAccessView;
}

ResourceBuffer& RenderBuffer::workBuffer(int index, int f, const float clear[4], bool throughUnorderedAccess) {
  if (!workBuffers[index]) {
    auto buffer = ResourceBuffer::create(width, height, f);
    if (throughUnorderedAccess) {
      buffer->clear(clear[0]);
    } else {
      Direct3D.context->clearRenderTargetView(buffer->createRenderTargetView(), clear);
    }
    workBuffers[index] = std::move(buffer);
  }
  return *workBuffers[index];
}

ResourceBuffer& RenderBuffer::getWorkBufferDepthA() {
  const float far[4] = {1e10f, 1e10f, 1e10f, 1e10f};
  return workBuffer(0, Gpu::Format::kR32Float, far, true);
}
ResourceBuffer& RenderBuffer::getWorkBufferColor() {
  const float zero[4] = {0, 0, 0, 0};
  return workBuffer(1, format, zero, false);
}
ResourceBuffer& RenderBuffer::getWorkBufferDepthB() {
  const float far[4] = {1e10f, 1e10f, 1e10f, 1e10f};
  return workBuffer(2, Gpu::Format::kR32Float, far, true);
}
ResourceBuffer& RenderBuffer::getWorkBufferVectorA() {
  const float none[4] = {0, 0, 0, -1};
  return workBuffer(3, Gpu::Format::kR16G16B16A16Float, none, false);
}
ResourceBuffer& RenderBuffer::getWorkBufferVectorB() {
  const float none[4] = {0, 0, 0, -1};
  return workBuffer(4, Gpu::Format::kR16G16B16A16Float, none, false);
}

std::shared_ptr<Gpu::ShaderResourceView> RenderBuffer::singleSampleView(std::unique_ptr<ResourceBuffer>& holder) {
  if (sampleDesc.count == 1) return createShaderResourceView();
  holder = createResourceBuffer(true);
  return holder->createShaderResourceView();
}

std::unique_ptr<ResourceBuffer> RenderBuffer::resolve() {
  auto single = ResourceBuffer::createOverwritten(width, height, format);
  Direct3D.context->resolveSubresource(single->texture, texture);
  return single;
}

std::unique_ptr<ResourceBuffer> RenderBuffer::createResourceBuffer(bool exact) {
  auto lock = Direct3D.lock();
  System::ServiceRef<Resource::ResourceService> resources;
  Resource::ShaderList& shaders = resources->shaders;
  // Every path below writes the whole image.
  auto result = ResourceBuffer::createOverwritten(width, height);
  if (sampleDesc.count != 1) {
    if (format == result->format) {
      Direct3D.context->resolveSubresource(result->texture, texture);
    } else {
      // Resolve in this buffer's format, then draw into the working format.
      shaders.pixelShader(Resource::ShaderList::kCopy).draw(*result, *resolve(), nullptr);
    }
  } else if (exact && format == result->format) {
    Direct3D.context->copyResource(result->texture, texture);
  } else {
    PixelShader& shader = shaders.pixelShader(exact ? Resource::ShaderList::kCopy : Resource::ShaderList::kOpaque);
    shader.draw(*result, *this);
  }
  return result;
}

std::shared_ptr<Gpu::Texture2D> RenderBuffer::readBack(Gpu::MappedSubresource& mapped) {
  auto lock = Direct3D.lock();
  // A multisampled texture cannot be copied to the CPU; its resolve can.
  std::unique_ptr<ResourceBuffer> resolved = sampleDesc.count != 1 ? resolve() : nullptr;
  std::shared_ptr<Gpu::Texture2D> staging;
  {
    std::lock_guard stagingLock(stagingMutex_);
    staging = std::move(staging_);
  }
  if (!staging || staging->desc().width != width || staging->desc().height != height ||
      staging->desc().format != format) {
    staging = CpuAccessBuffer(width, height, format).texture;
  }
  Direct3D.context->copyResource(staging, resolved ? resolved->texture : texture);
  if (Gpu::Result r = Direct3D.context->map(staging, &mapped); Gpu::failed(r)) {
    throw System::Exception::fromHResult("Direct3D.context->Map", "Media::RenderBuffer::readImageBuffer", r);
  }
  return staging;
}

void RenderBuffer::keepStaging(std::shared_ptr<Gpu::Texture2D> staging) {
  std::lock_guard stagingLock(stagingMutex_);
  staging_ = std::move(staging);
}

std::shared_ptr<ImageBuffer> RenderBuffer::readImageBuffer() {
  Gpu::MappedSubresource mapped;
  std::shared_ptr<Gpu::Texture2D> staging = readBack(mapped);
  auto image = std::make_shared<ImageBuffer>();
  image->format = format;
  image->allocate(width, height, mapped.rowPitch);
  std::memcpy(image->pixels.data, mapped.data, image->pixels.size);
  Direct3D.context->unmap(staging);
  keepStaging(std::move(staging));
  return image;
}

std::shared_ptr<ImageBuffer> RenderBuffer::readImageBufferYUY2() {
  Gpu::MappedSubresource mapped;
  std::shared_ptr<Gpu::Texture2D> staging = readBack(mapped);
  auto image = ImageBuffer::create(107, width, height);
  image->copyFromYUV444(mapped.data, width, height, mapped.rowPitch);
  Direct3D.context->unmap(staging);
  keepStaging(std::move(staging));
  return image;
}

std::shared_ptr<ImageBuffer> RenderBuffer::createImageBuffer(int requested, bool straightAlpha) {
  if (requested == 107 || requested == 13) return ResourceConvert().convert(*this, requested);
  return FrameReadBack(*this, requested, straightAlpha).image();
}

}  // namespace Media
