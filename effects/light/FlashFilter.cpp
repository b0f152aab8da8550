/*
 * Makes a radial burst of light. A radial blur of the image streams out from the point X, Y and
 * may come out larger than the image. The centre values handed to radialBlur are then added to the
 * object's transform centre. The light may be tinted and dimmed, and the image is drawn onto it in
 * front or behind, or not at all. The light then replaces the image as the result.
 */
#include "effects/light/FlashFilter.h"

#include "effects/BuiltInShader.h"
#include "effects/FilterMath.h"
#include "effects/blur/BlurFilter.h"
#include "effects/light/LightSteps.h"
#include "media/gpu/ResourceBuffer.h"
#include "render/VideoRenderContext.h"

namespace Effect {

FlashFilter::FlashFilter() : EffectBase(kName, kFilter, kVideo, kVideo, L"光効果") { color.noColor = true; }

std::shared_ptr<EffectBase> FlashFilter::createInstance() { return std::make_shared<FlashFilter>(); }

EffectBase::ImageHolder& FlashFilter::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                  ImageHolder&& input) {
  result = std::move(input);
  if (!result) return result;
  Media::ResourceBuffer& image = *result;
  // These start at zero and are read after radialBlur, which is given them.
  float cx = 0, cy = 0;
  ImageHolder light = BlurFilter::prototype()->radialBlur(image, cx, cy, 75.0f, static_cast<float>(x.getValue(context)),
                                                          static_cast<float>(y.getValue(context)), fixedSize.value);
  context.transform.cx += cx;
  context.transform.cy += cy;
  // Where the image lands inside the light: half the size difference, less the centre shift. For
  // example, an image 100 wide, a light 140 wide and cx = -5 give -20 + 5 = -15.
  const int32_t ox = FilterMath::roundHalfAway(
      static_cast<float>(static_cast<int32_t>(image.width) - static_cast<int32_t>(light->width)) * 0.5f - cx);
  const int32_t oy = FilterMath::roundHalfAway(
      static_cast<float>(static_cast<int32_t>(image.height) - static_cast<int32_t>(light->height)) * 0.5f - cy);
  if (!color.noColor) LightSteps::tint(*shaderList, *blendStateList, *light, FilterMath::toRgb(color));
  const auto s = static_cast<float>(strength.getValue(context) * 0.01);
  // Scaling happens only below full strength, so at 100% the light is left as it is.
  if (s < 1) LightSteps::scale(*shaderList, *blendStateList, *light, s);
  // kLightOnly matches neither branch, so only the light is kept.
  if (composition.value == kFront) {
    LightSteps::drawOffset(*shaderList, *light, image, ox, oy,
                           blendStateList->get(BuiltInShader::kBlendImageUnderLight));
  } else if (composition.value == kBehind) {
    LightSteps::drawOffset(*shaderList, *light, image, ox, oy, blendStateList->get(BuiltInShader::kBlendOver));
  }
  // The light becomes the result in every mode.
  result = std::move(light);
  return result;
}

}  // namespace Effect
