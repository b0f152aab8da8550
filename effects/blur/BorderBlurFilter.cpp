/*
 * Blurs an image's border in one of two ways that share a single constants block; the image size
 * never changes. Without alphaBoundary, one edge-fade pass runs. With it, the image is box-blurred
 * vertically and then horizontally, and the result is combined with the original. The per-axis
 * radii come from BoxBlur::splitRadius. The shaders are built once on the prototype and shared by
 * pointer.
 */
#include "effects/blur/BorderBlurFilter.h"

#include "effects/EffectShaders.h"
#include "effects/FilterMath.h"
#include "effects/FilterPass.h"
#include "effects/blur/BoxBlur.h"
#include "media/gpu/ResourceBuffer.h"
#include "render/VideoRenderContext.h"

namespace Effect {

BorderBlurFilter::BorderBlurFilter() : EffectBase(kName, kFilter, kVideo, kVideo, L"ぼかし") {}

std::shared_ptr<EffectBase> BorderBlurFilter::createInstance() { return std::make_shared<BorderBlurFilter>(); }

void BorderBlurFilter::createShareResource() {
  auto common = std::make_shared<CommonResource>();
  common->edgeFade.loadFromMemory(Shaders::BorderFade_ps.data(), Shaders::BorderFade_ps.size());
  common->alphaBoxVertical.loadFromMemory(Shaders::BorderAlphaBoxV_ps.data(), Shaders::BorderAlphaBoxV_ps.size());
  common->alphaBoxHorizontal.loadFromMemory(Shaders::BorderAlphaBoxH_ps.data(),
                                            Shaders::BorderAlphaBoxH_ps.size());
  common->alphaCombine.loadFromMemory(Shaders::BorderAlphaCombine_ps.data(), Shaders::BorderAlphaCombine_ps.size());
  common_ = std::move(common);
}

void BorderBlurFilter::shareResource(EffectBase* prototype) {
  common_ = dynamic_cast<BorderBlurFilter&>(*prototype).common_;
}

EffectBase::ImageHolder& BorderBlurFilter::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                       ImageHolder&& input) {
  result = std::move(input);
  if (!result || !common_) return result;
  int32_t rx, ry;
  // Range 10 with aspect 50 gives rx = 10 and ry = trunc(0.5 x 10) = 5.
  BoxBlur::splitRadius(FilterMath::roundHalfAway(range.getValue(context)),
                       static_cast<float>(aspect.getValue(context) * 0.01), rx, ry);
  // Matches the 16-byte shared buffer: the radii and their box weights 1 / (2r + 1), so rx 10
  // gives 1/21.
  struct {
    int32_t range[2];
    float divide[2];
  } block = {{rx, ry}, {1.0f / static_cast<float>(2 * rx + 1), 1.0f / static_cast<float>(2 * ry + 1)}};
  const auto& constants = shaderList->constantBuffer;
  // Every pass below writes a w x h output, so the image never grows here.
  const uint32_t w = result->width, h = result->height;
  if (!alphaBoundary.value) {
    result = FilterPass::into(w, h, common_->edgeFade, result.get(), nullptr, constants, &block);
    return result;
  }
  ImageHolder rows = FilterPass::into(w, h, common_->alphaBoxVertical, result.get(), nullptr, constants, &block);
  ImageHolder blurred = FilterPass::into(w, h, common_->alphaBoxHorizontal, rows.get(), nullptr, constants, &block);
  // The combine takes the original and the blurred image as its two inputs and needs no constants.
  result = FilterPass::into(w, h, common_->alphaCombine, result.get(), blurred.get());
  return result;
}

}  // namespace Effect
