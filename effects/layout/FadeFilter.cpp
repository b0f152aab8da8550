/*
 * Fades an object by multiplying its alpha with a factor. The factor comes from the time since the
 * object's start frame and the time left until its end frame.
 */
#include "effects/layout/FadeFilter.h"

#include <algorithm>

#include "media/gpu/ResourceBuffer.h"
#include "render/VideoRenderContext.h"

namespace Effect {

FadeFilter::FadeFilter() : EffectBase(kName, kFilter, kVideo, kVideo, L"切り替え効果") {}

std::shared_ptr<EffectBase> FadeFilter::createInstance() { return std::make_shared<FadeFilter>(); }

FadeFilter::Ramp FadeFilter::ramp(const Render::RenderContext& context, double fadeIn, double fadeOut) {
  Ramp result;
  // A zero rate would leave no frame time to divide by, so the factor stays 1.
  if (context.rate == 0) return result;
  // Seconds per frame: scale 1 at rate 30 gives 1/30.
  const double frameTime = static_cast<double>(context.scale) / context.rate;
  const double t = static_cast<double>(context.frame - context.objectFrames.start) * frameTime;
  const double remaining = static_cast<double>(context.objectFrames.end - context.frame) * frameTime;
  // At 30 frames per second, 6 frames in gives t = 0.2; with a fade-in of 0.5 the factor is 0.4.
  if (fadeIn > 0 && t < fadeIn) result.factor = std::clamp(t / fadeIn, 0.0, 1.0);
  if (fadeOut > 0 && remaining < fadeOut) {
    const double out = std::clamp(remaining / fadeOut, 0.0, 1.0);
    // When the two ramps overlap, the smaller factor wins, and fadingOut records whether the
    // fade-out gave it.
    if (out < result.factor) {
      result.factor = out;
      result.fadingOut = true;
    }
  }
  return result;
}

EffectBase::ImageHolder& FadeFilter::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                 ImageHolder&& input) {
  result = std::move(input);
  // The image itself is untouched; only the alpha of the object's transform changes.
  context.transform.alpha *= static_cast<float>(ramp(context, fadeIn.getValue(context), fadeOut.getValue(context)).factor);
  return result;
}

}  // namespace Effect
