/*
 * Keys out the pixels close to a chosen colour in two GPU passes. A mask shader turns the image
 * into a new mask image from the key's YCbCr and the luma and chroma ranges. A second pass draws
 * that mask back onto the image through the scale blend state, with boundary correction when its
 * radius is at least 1. createShareResource makes the two shaders and the 32-byte constant buffer
 * once, and shareResource hands them to each instance made from the prototype.
 */
#include "effects/key/ColorKeyFilter.h"

#include "effects/BuiltInShader.h"
#include "effects/EffectShaders.h"
#include "effects/FilterMath.h"
#include "effects/FilterPass.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/ResourceBuffer.h"
#include "render/VideoRenderContext.h"

namespace Effect {
namespace {

struct KeyConstants {
  float key[3];
  int32_t range;
  float len[3];
  float divide;
};
static_assert(sizeof(KeyConstants) == 32);

}  // namespace

// A new filter has no key colour, so filterVideo passes its input through until one is chosen.
ColorKeyFilter::ColorKeyFilter() : EffectBase(kName, kFilter, kVideo, kVideo, L"抽出") { key.noColor = true; }

std::shared_ptr<EffectBase> ColorKeyFilter::createInstance() { return std::make_shared<ColorKeyFilter>(); }

void ColorKeyFilter::createShareResource() {
  auto common = std::make_shared<CommonResource>();
  common->mask.loadFromMemory(Shaders::ColorKeyMask_ps.data(), Shaders::ColorKeyMask_ps.size());
  common->boundary.loadFromMemory(Shaders::ColorKeyBoundary_ps.data(), Shaders::ColorKeyBoundary_ps.size());
  Media::ConstantBufferCommon::create(common->constants, nullptr, sizeof(KeyConstants));
  common_ = std::move(common);
}

void ColorKeyFilter::shareResource(EffectBase* prototype) {
  common_ = dynamic_cast<ColorKeyFilter&>(*prototype).common_;
}

EffectBase::ImageHolder& ColorKeyFilter::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                     ImageHolder&& input) {
  result = std::move(input);
  if (!result || !common_ || key.noColor) return result;
  Media::ResourceBuffer& image = *result;
  const int32_t r = FilterMath::roundHalfAway(boundary.getValue(context));
  const FilterMath::YCbCr c = FilterMath::toYCbCr(FilterMath::toRgb(key));
  // Both ranges are in 1/4096 steps: the default 400 gives about 0.098.
  const auto luma = static_cast<float>(lumaRange.getValue(context)) / 4096;
  const auto chroma = static_cast<float>(chromaRange.getValue(context)) / 4096;
  // divide is the reciprocal of the pixel count of a (2r+1)-wide square: r = 1 gives span 3 and
  // 1/9.
  const float span = static_cast<float>(2 * r + 1);
  const KeyConstants block = {{c.y, c.cb, c.cr}, r, {luma, chroma, chroma}, 1 / (span * span)};
  ImageHolder mask =
      FilterPass::into(image.width, image.height, common_->mask, &image, nullptr, common_->constants, &block);
  const auto& scale = blendStateList->get(BuiltInShader::kBlendScale);
  // With no boundary radius, the mask goes on unchanged through the copy shader, which needs no
  // constants.
  if (r < 1) {
    FilterPass::onto(image, shaderList->pixelShader(BuiltInShader::kCopy), mask.get(), nullptr, nullptr, nullptr,
                     scale);
  } else {
    // Gets the constant buffer but no new block, so it reads the values the mask pass uploaded.
    FilterPass::onto(image, common_->boundary, mask.get(), nullptr, common_->constants, nullptr, scale);
  }
  return result;
}

}  // namespace Effect
