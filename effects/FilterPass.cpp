/*
 * Runs one full-image pixel-shader draw, either into a newly made image or onto an existing one.
 * into builds the target and passes it to onto with no blend state. onto takes the device lock,
 * uploads and binds the constants, then picks the draw overload by how many sources are given.
 */
#include "effects/FilterPass.h"

#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/PixelShader.h"
#include "media/gpu/ResourceBuffer.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Types.h"

namespace Effect {

FilterPass::Image FilterPass::into(uint32_t width, uint32_t height, Media::PixelShader& shader,
                                   Media::ResourceBuffer* source0, Media::ResourceBuffer* source1,
                                   const Constants& constants, const void* block, int format) {
  // A negative format selects the constructor without a format, which gives the working format;
  // for example, a -1 returned by keptFormat lands here.
  auto out = format < 0 ? std::make_unique<Media::ResourceBuffer>(width, height)
                        : std::make_unique<Media::ResourceBuffer>(width, height, format);
  onto(*out, shader, source0, source1, constants, block, nullptr);
  return out;
}

int FilterPass::keptFormat(const Media::ResourceBuffer& source) {
  return source.getFormat() == Gpu::Format::kR16G16B16A16Float ? Gpu::Format::kR16G16B16A16Float : -1;
}

void FilterPass::onto(Media::ResourceBuffer& target, Media::PixelShader& shader, Media::ResourceBuffer* source0,
                      Media::ResourceBuffer* source1, const Constants& constants, const void* block,
                      const Blend& blend) {
  if (!target.texture) return;
  Media::Direct3DService& direct3D = Media::Direct3DService::Get();
  auto lock = direct3D.lock();
  if (constants) {
    // With a null block, the buffer is bound with whatever it already holds.
    if (block != nullptr) Media::ConstantBufferCommon::update(constants, block);
    direct3D.context->setConstantBuffers(Gpu::ShaderStage::kPixel, 0, 1, &constants);
  }
  // When source0 is null, the draw takes no textures, whatever source1 is.
  if (source0 != nullptr && source1 != nullptr) {
    shader.draw(target, *source0, *source1, blend);
  } else if (source0 != nullptr) {
    shader.draw(target, *source0, nullptr, blend);
  } else {
    shader.draw(target, nullptr, blend);
  }
}

}  // namespace Effect
