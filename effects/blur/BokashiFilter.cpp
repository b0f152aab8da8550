/*
 * Runs a box blur through the BoxBlur stage held in a CommonResource, which is made once on the
 * prototype and shared by pointer through shareResource. blur and blurSinglePass forward to that
 * stage, or return the image unchanged when it is absent. filterVideo rounds the item values and
 * chooses the edge mode. When light is positive, it wraps the blur between LightEncoding expand
 * and compress with one base.
 */
#include "effects/blur/BokashiFilter.h"

#include "effects/DefaultEffect.h"
#include "effects/FilterMath.h"
#include "effects/blur/LightEncoding.h"
#include "media/gpu/ResourceBuffer.h"
#include "render/VideoRenderContext.h"

namespace Effect {

BokashiFilter::BokashiFilter() : EffectBase(kName, kFilter, kVideo, kVideo, L"ぼかし") {}

std::shared_ptr<EffectBase> BokashiFilter::createInstance() { return std::make_shared<BokashiFilter>(); }

void BokashiFilter::createShareResource() { common_ = std::make_shared<CommonResource>(); }

void BokashiFilter::shareResource(EffectBase* prototype) {
  common_ = dynamic_cast<BokashiFilter&>(*prototype).common_;
}

std::shared_ptr<BokashiFilter> BokashiFilter::prototype() { return defaultEffect<BokashiFilter>(kName); }

EffectBase::ImageHolder BokashiFilter::blur(ImageHolder image, int range, float aspect, int mode) {
  if (!common_) return image;
  return common_->stage.blur(std::move(image), range, aspect, mode);
}

EffectBase::ImageHolder BokashiFilter::blurSinglePass(ImageHolder image, int radius) {
  if (!common_) return image;
  return common_->stage.blurSinglePass(std::move(image), radius);
}

EffectBase::ImageHolder& BokashiFilter::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                    ImageHolder&& input) {
  result = std::move(input);
  if (!result) return result;
  const int32_t n = FilterMath::roundHalfAway(light.getValue(context));
  // Fixed size keeps the image's size and reads the nearest edge texel outside it; otherwise the
  // image grows by the blur.
  const int mode = fixedSize.value ? BoxBlur::kFixedClamp : BoxBlur::kExpand;
  // The aspect item's range of -100 to 100 becomes -1 to 1, the range splitRadius expects.
  const auto ratio = static_cast<float>(aspect.getValue(context) * 0.01);
  const int32_t r = FilterMath::roundHalfAway(range.getValue(context));
  // A light value that rounds to 0 skips both encoding passes.
  if (n <= 0) {
    result = blur(std::move(result), r, ratio, mode);
    return result;
  }
  // Light 10 gives a base of 2.5; compress must get the same base that expand used.
  const float base = 1.0f + 0.15f * static_cast<float>(n);
  ImageHolder expanded = LightEncoding::expand(*shaderList, *result, base);
  ImageHolder blurred = blur(std::move(expanded), r, ratio, mode);
  result = LightEncoding::compress(*shaderList, *blurred, base);
  return result;
}

}  // namespace Effect
