/*
 * Inverts an image in up to three GPU passes: flip, colour and alpha. Each pass draws the current
 * image into a new buffer of the same size, which then replaces it. The shaders are loaded once by
 * createShareResource and shared with copies through shareResource. filterVideo returns the input
 * untouched while common_ is empty.
 */
#include "effects/basic/BasicInvert.h"

#include <cstring>

#include "effects/EffectShaders.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/ResourceBuffer.h"
#include "render/VideoRenderContext.h"

namespace Effect {

BasicInvert::BasicInvert() : EffectBase(kName, kFilter, kVideo, kVideo, L"基本効果") {}

std::shared_ptr<EffectBase> BasicInvert::createInstance() { return std::make_shared<BasicInvert>(); }

void BasicInvert::createShareResource() {
  auto common = std::make_shared<CommonResource>();
  common->flip.loadFromMemory(Shaders::InvertFlip_ps.data(), Shaders::InvertFlip_ps.size());
  common->color.loadFromMemory(Shaders::InvertColor_ps.data(), Shaders::InvertColor_ps.size());
  common->alpha.loadFromMemory(Shaders::InvertAlpha_ps.data(), Shaders::InvertAlpha_ps.size());
  common_ = std::move(common);
}

void BasicInvert::shareResource(EffectBase* prototype) {
  // The prototype must be a BasicInvert, or the reference dynamic_cast throws std::bad_cast; the
  // shared pointer is shared, so every copy draws with the same shaders.
  common_ = dynamic_cast<BasicInvert&>(*prototype).common_;
}

EffectBase::ImageHolder& BasicInvert::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                  ImageHolder&& input) {
  result = std::move(input);
  if (!result || !common_) return result;
  const std::shared_ptr<Gpu::Buffer>& constants = shaderList->constantBuffer;
  // One pass of a shader from the current image into a new one of its size, which replaces it.
  const auto pass = [&](Media::PixelShader& shader, const void* block) {
    auto next = std::make_unique<Media::ResourceBuffer>(result->width, result->height);
    auto lock = Media::Direct3DService::Get().lock();
    // The alpha pass sends no block and binds no constant buffer.
    if (block != nullptr) Media::ConstantBufferCommon::update(constants, block);
    shader.draw(*next, *result, block != nullptr ? constants : nullptr, nullptr);
    result = std::move(next);
  };
  if (horizontal.value || vertical.value) {
    // Example: a horizontal-only flip of a 100-wide image sends {99, 0, -1, 1}, offset 99 and step
    // -1 on x and identity on y.
    const int32_t block[4] = {horizontal.value ? static_cast<int32_t>(result->width) - 1 : 0,
                              vertical.value ? static_cast<int32_t>(result->height) - 1 : 0,
                              horizontal.value ? -1 : 1, vertical.value ? -1 : 1};
    pass(common_->flip, block);
  }
  if (luma.value || hue.value) {
    // With only luma set the block is {1, -1, 1, 0}; with only hue it is {0, 1, -1, 0}.
    const float block[4] = {luma.value ? 1.0f : 0.0f, luma.value ? -1.0f : 1.0f, hue.value ? -1.0f : 1.0f, 0.0f};
    pass(common_->color, block);
  }
  if (transparency.value) pass(common_->alpha, nullptr);
  return result;
}

}  // namespace Effect
