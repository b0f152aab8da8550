/*
 * Adds its three rotation items to the render context's rotation angles and passes the image on
 * unchanged.
 */
#include "effects/basic/BasicAngle.h"

#include "media/gpu/ResourceBuffer.h"
#include "render/VideoRenderContext.h"

namespace Effect {

BasicAngle::BasicAngle() : EffectBase(kName, kFilter, kVideo, kVideo, L"基本効果") {}

std::shared_ptr<EffectBase> BasicAngle::createInstance() { return std::make_shared<BasicAngle>(); }

EffectBase::ImageHolder& BasicAngle::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                 ImageHolder&& input) {
  // The values are added, not set, so several rotation filters accumulate; for example, 30 and 15
  // on Z give 45.
  context.transform.rx += static_cast<float>(x.getValue(context));
  context.transform.ry += static_cast<float>(y.getValue(context));
  context.transform.rz += static_cast<float>(z.getValue(context));
  result = std::move(input);
  return result;
}

}  // namespace Effect
