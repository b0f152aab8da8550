/*
 * Multiplies the render context's scale by the overall zoom and then each axis by its own factor.
 * The items are percentages, so a zoom of 200 with X at 50 leaves sx multiplied by 1.0.
 */
#include "effects/basic/BasicScale.h"

#include "media/gpu/ResourceBuffer.h"
#include "render/VideoRenderContext.h"

namespace Effect {

BasicScale::BasicScale() : EffectBase(kName, kFilter, kVideo, kVideo, L"基本効果") {}

std::shared_ptr<EffectBase> BasicScale::createInstance() { return std::make_shared<BasicScale>(); }

EffectBase::ImageHolder& BasicScale::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                 ImageHolder&& input) {
  // A zoom of 0 collapses every axis; the factors of several scale filters multiply.
  const auto s = static_cast<float>(zoom.getValue(context) * 0.01);
  Render::ObjectTransform& t = context.transform;
  t.sx *= s;
  t.sy *= s;
  t.sz *= s;
  t.sx *= static_cast<float>(x.getValue(context) * 0.01);
  t.sy *= static_cast<float>(y.getValue(context) * 0.01);
  t.sz *= static_cast<float>(z.getValue(context) * 0.01);
  result = std::move(input);
  return result;
}

}  // namespace Effect
