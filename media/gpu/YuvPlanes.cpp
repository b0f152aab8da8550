/*
 * Uploads a decoded planar 4:2:0 picture as two GPU textures and builds the constant block that
 * converts its samples to RGB. The constructor first interleaves the two chroma planes into one
 * buffer of Cb,Cr pairs. It then creates a one-channel luma texture and a two-channel chroma
 * texture, each with a view, and finally fills the conversion buffer. A failed texture or view
 * creation throws. bind exposes the textures and the block to the pixel stage, and unbind clears
 * the two texture slots.
 */
#include "media/gpu/YuvPlanes.h"

#include <algorithm>
#include <vector>

#include "media/gpu/BlendStateList.h"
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
  // Cb and Cr interleaved, row after row: the thread's buffer keeps its pages from one picture to the next.
  const uint32_t chromaWidth = (width + 1) / 2, chromaHeight = (height + 1) / 2;
  thread_local std::vector<uint8_t> chroma;
  // Each chroma sample is two bytes, so a 1920x1080 picture needs 960 * 540 * 2 = 1,036,800 bytes.
  chroma.resize(size_t{chromaWidth} * chromaHeight * 2);
  for (uint32_t y = 0; y < chromaHeight; ++y) {
    const uint8_t* cb = image.plane(1) + size_t{y} * image.planePitch(1);
    const uint8_t* cr = image.plane(2) + size_t{y} * image.planePitch(2);
    // Rows are packed with no padding, chromaWidth * 2 bytes apart, which matches the pitch given
    // at upload.
    uint8_t* row = chroma.data() + size_t{y} * chromaWidth * 2;
    for (uint32_t x = 0; x < chromaWidth; ++x) {
      row[2 * x] = cb[x];
      row[2 * x + 1] = cr[x];
    }
  }
  for (int i = 0; i < 2; ++i) {
    Gpu::Texture2DDesc desc;
    desc.width = i == 0 ? width : chromaWidth;
    desc.height = i == 0 ? height : chromaHeight;
    desc.format = i == 0 ? Gpu::Format::kR8Unorm : Gpu::Format::kR8G8Unorm;
    desc.bindFlags = Gpu::kBindShaderResource;
    // Luma is uploaded straight from the image's own plane and pitch, with no copy.
    Gpu::SubresourceData data = i == 0 ? Gpu::SubresourceData{image.plane(0), image.planePitch(0)}
                                       : Gpu::SubresourceData{chroma.data(), chromaWidth * 2};
    if (Gpu::Result r = Direct3D.device->createTexture2D(desc, &data, &textures[i]); Gpu::failed(r)) {
      throw System::Exception::fromHResult("Direct3D.device->CreateTexture2D", place, r);
    }
    if (Gpu::Result r = Direct3D.device->createShaderResourceView(textures[i], &views[i]); Gpu::failed(r)) {
      throw System::Exception::fromHResult("Direct3D.device->CreateShaderResourceView", place, r);
    }
  }
  // The picture converted into the working format holds its colours there: a fixed-point format clamps them to
  // 0..1, a half-float one keeps them (a range as wide as half floats go, so the clamp leaves them).
  const bool fixedPoint = Shader::BlendStateList::clampsShaderOutput(Direct3D.pixelFormat);
  // The conversion constants are followed by a four-float vector: the lower limit, the upper
  // limit, and two unused zeros.
  const struct {
    ResourceConvert::Constant conversion;
    float limits[4];
  } block{ResourceConvert::inputConstant(
              ImageBuffer::kPlanar420, ResourceConvert::chooseMatrix(Direct3D.settings.inputMatrix(), height),
              image.fullRange),
          {fixedPoint ? 0.0f : -65504.0f, fixedPoint ? 1.0f : 65504.0f, 0.0f, 0.0f}};
  ConstantBufferCommon::create(conversion, &block, sizeof(block));
}

YuvPlanes::~YuvPlanes() = default;

void YuvPlanes::bind(Gpu::Context& context) {
  // Slot 1 is skipped because it belongs to the drawing's own texture.
  context.setShaderResources(Gpu::ShaderStage::kPixel, 0, 1, &views[0]);
  context.setShaderResources(Gpu::ShaderStage::kPixel, 2, 1, &views[1]);
  context.setConstantBuffers(Gpu::ShaderStage::kPixel, 1, 1, &conversion);
}

void YuvPlanes::unbind(Gpu::Context& context) {
  // A one-element array holding an empty pointer, which unbinds whatever view sits in each slot.
  const std::shared_ptr<Gpu::ShaderResourceView> none[1];
  context.setShaderResources(Gpu::ShaderStage::kPixel, 0, 1, none);
  context.setShaderResources(Gpu::ShaderStage::kPixel, 2, 1, none);
}

}  // namespace Media
