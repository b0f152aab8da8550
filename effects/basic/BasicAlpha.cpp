/*
 * Fades the whole object by scaling the render context's alpha; the image itself is passed on
 * unchanged.
 */
#include "effects/basic/BasicAlpha.h"

#include "media/gpu/ResourceBuffer.h"
#include "render/VideoRenderContext.h"

namespace Effect {

BasicAlpha::BasicAlpha() : EffectBase(kName, kFilter, kVideo, kVideo, L"基本効果") {}

std::shared_ptr<EffectBase> BasicAlpha::createInstance() { return std::make_shared<BasicAlpha>(); }

EffectBase::ImageHolder& BasicAlpha::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                 ImageHolder&& input) {
  // Example: 25% transparency multiplies alpha by 0.75; stacked filters multiply, so two at 50%
  // leave 0.25.
  context.transform.alpha *= static_cast<float>(1 - transparency.getValue(context) * 0.01);
  result = std::move(input);
  return result;
}

}  // namespace Effect
