/*
 * Masks the object with a transition shape while it fades in or out. FadeFilter::ramp turns the
 * object's current time and the in and out lengths into a factor. That factor, reversed when the
 * current phase is inverted, becomes the progress of a wipe mask built by the transition list. The
 * mask is drawn onto the image through the copy shader, with a blend that scales the image by the
 * mask, or by its inverse when inverted.
 */
#include "effects/layout/WipeFilter.h"

#include <cmath>

#include "effects/BuiltInShader.h"
#include "effects/layout/FadeFilter.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/resource/TransitionList.h"
#include "render/VideoRenderContext.h"

namespace Effect {

WipeFilter::WipeFilter()
    : EffectBase(kName, kFilter, kVideo, kVideo, L"切り替え効果"), shape(items, L"ワイプの種類", 0, &transitionList->names) {}

std::shared_ptr<EffectBase> WipeFilter::createInstance() { return std::make_shared<WipeFilter>(); }

EffectBase::ImageHolder& WipeFilter::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                 ImageHolder&& input) {
  result = std::move(input);
  if (!result) return result;
  const FadeFilter::Ramp ramp = FadeFilter::ramp(context, fadeIn.getValue(context), fadeOut.getValue(context));
  // A factor of exactly 1 returns the image untouched, so no mask is built.
  if (ramp.factor == 1.0) return result;
  const bool inverted = ramp.fadingOut ? invertOut.value : invertIn.value;
  // For example, a factor of 0.3 with inversion on gives a progress of 0.7.
  const auto progress = static_cast<float>(inverted ? 1.0 - ramp.factor : ramp.factor);
  // A selection outside the transition list leaves the image as it is.
  if (shape.value < 0 || static_cast<size_t>(shape.value) >= transitionList->transitions.size()) return result;
  std::unique_ptr<Media::ResourceBuffer> mask = transitionList->createWipeMask(
      transitionList->transitions[static_cast<size_t>(shape.value)], result->width, result->height, progress,
      static_cast<int>(std::lround(blur.getValue(context))), square.value);
  // A mask that could not be built also lets the image through unmasked.
  if (!mask || !mask->texture) return result;
  auto lock = Media::Direct3DService::Get().lock();
  shaderList->pixelShader(BuiltInShader::kCopy)
      .draw(*result, *mask,
            blendStateList->get(inverted ? BuiltInShader::kInverseMaskState : BuiltInShader::kBlendScale));
  return result;
}

}  // namespace Effect
