/*
 * Adds a bloom to the image. The parts above the threshold are taken out with a gain from the
 * strength curve and may be tinted. They are then blurred at four radii, and each blur is added
 * onto a copy of the image with the light-add blend. Without a fixed size, the copy is widened by
 * the spread on every side so the light can reach past the image's edges.
 */
#include "effects/light/BloomFilter.h"

#include "effects/BuiltInShader.h"
#include "effects/FilterMath.h"
#include "effects/FilterPass.h"
#include "effects/blur/BokashiFilter.h"
#include "effects/light/LightSteps.h"
#include "media/gpu/ResourceBuffer.h"
#include "render/VideoRenderContext.h"

namespace Effect {

BloomFilter::BloomFilter() : EffectBase(kName, kFilter, kVideo, kVideo, L"光効果") { color.noColor = true; }

std::shared_ptr<EffectBase> BloomFilter::createInstance() { return std::make_shared<BloomFilter>(); }

// A blur of the same size as the target is added in one full pass. A widened blur is drawn centred
// instead.
void BloomFilter::addBlurredLight(Media::ResourceBuffer& target, ImageHolder light, int32_t radius, bool keepSize) {
  ImageHolder blurred = BokashiFilter::prototype()->blur(std::move(light), radius, 0.0f,
                                                         keepSize ? BoxBlur::kFixedTransparent : BoxBlur::kExpand);
  const auto& blend = blendStateList->get(BuiltInShader::kBlendLightAdded);
  if (blurred->width == target.width && blurred->height == target.height) {
    FilterPass::onto(target, shaderList->pixelShader(BuiltInShader::kCopy), blurred.get(), nullptr, nullptr, nullptr,
                     blend);
  } else {
    LightSteps::drawCentered(*shaderList, target, *blurred, blend);
  }
}

EffectBase::ImageHolder& BloomFilter::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                  ImageHolder&& input) {
  result = std::move(input);
  if (!result) return result;
  const auto e = static_cast<float>(strength.getValue(context) * 0.01);
  // The strength as a fraction, e, grows three times as fast above 1. For example, 200% gives e =
  // 2, then 3*2-2 = 4, so f = 5. 80% gives f = 1.0.
  const float f = 1.25f * (e > 1 ? 3 * e - 2 : e);
  ImageHolder light =
      LightSteps::brightPart(*shaderList, *result, static_cast<float>(threshold.getValue(context) * 0.01), f);
  if (!color.noColor) LightSteps::tint(*shaderList, *blendStateList, *light, FilterMath::toRgb(color));
  const int32_t l = FilterMath::roundHalfAway(spread.getValue(context));
  const int32_t t = FilterMath::roundHalfAway(speed.getValue(context));
  // With a fixed size the copy keeps the image's size. Otherwise the image sits at (l, l) inside a
  // canvas 2l wider and 2l taller.
  ImageHolder canvas = fixedSize.value
                           ? result->clone()
                           : result->cloneCanvas(result->width + 2 * l, result->height + 2 * l, l, l);
  // Each radius is the one before times (speed+50)/100, in integer steps. Spread 250 with speed 0
  // gives 250, 125, 62 and 31. With speed 60 it gives 250, 275, 302 and 332.
  const int32_t r1 = l, r2 = (t + 50) * r1 / 100, r3 = (t + 50) * r2 / 100, r4 = (t + 50) * r3 / 100;
  // Each blur takes its light, so the first three get clones and the last one gets the original.
  addBlurredLight(*canvas, light->clone(), r1, fixedSize.value);
  addBlurredLight(*canvas, light->clone(), r2, fixedSize.value);
  addBlurredLight(*canvas, light->clone(), r3, fixedSize.value);
  addBlurredLight(*canvas, std::move(light), r4, fixedSize.value);
  result = std::move(canvas);
  return result;
}

}  // namespace Effect
