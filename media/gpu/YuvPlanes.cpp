#include "media/gpu/YuvPlanes.h"

#include <algorithm>

#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/ImageBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/gpu/ResourceConvert.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/ShaderResourceView.h"
#include "platform/gpu/Texture2D.h"
#include "system/Exception.h"

namespace Media {

YuvPlanes::YuvPlanes(const ImageBuffer& image)
    : width(std::min(image.width, ResourceBuffer::kMaxSide)),
      height(std::min(static_cast<uint32_t>(std::max(image.height, 0)), ResourceBuffer::kMaxSide)) {
  constexpr const char* place = "Media::YuvPlanes::YuvPlanes";
  for (int i = 0; i < 3; ++i) {
    Gpu::Texture2DDesc desc;
    desc.width = i == 0 ? width : (width + 1) / 2;
    desc.height = i == 0 ? height : (height + 1) / 2;
    desc.format = Gpu::Format::kR8Unorm;
    desc.bindFlags = Gpu::kBindShaderResource;
    Gpu::SubresourceData data{image.plane(i), image.planePitch(i)};
    if (Gpu::Result r = Direct3D.device->createTexture2D(desc, &data, &textures[i]); Gpu::failed(r)) {
      throw System::Exception::fromHResult("Direct3D.device->CreateTexture2D", place, r);
    }
    if (Gpu::Result r = Direct3D.device->createShaderResourceView(textures[i], &views[i]); Gpu::failed(r)) {
      throw System::Exception::fromHResult("Direct3D.device->CreateShaderResourceView", place, r);
    }
  }
  const ResourceConvert::Constant block = ResourceConvert::inputConstant(
      ImageBuffer::kPlanar420, ResourceConvert::chooseMatrix(Direct3D.settings.inputYUVColorSpace, height),
      image.fullRange);
  ConstantBufferCommon::create(conversion, &block, sizeof(block));
}

YuvPlanes::~YuvPlanes() = default;

void YuvPlanes::bind(Gpu::Context& context) {
  context.setShaderResources(Gpu::ShaderStage::kPixel, 0, 1, &views[0]);
  context.setShaderResources(Gpu::ShaderStage::kPixel, 2, 2, &views[1]);
  context.setConstantBuffers(Gpu::ShaderStage::kPixel, 1, 1, &conversion);
}

void YuvPlanes::unbind(Gpu::Context& context) {
  const std::shared_ptr<Gpu::ShaderResourceView> none[2];
  context.setShaderResources(Gpu::ShaderStage::kPixel, 0, 1, none);
  context.setShaderResources(Gpu::ShaderStage::kPixel, 2, 2, none);
}

}  // namespace Media
