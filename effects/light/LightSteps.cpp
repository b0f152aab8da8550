/*
 * Small GPU passes reused by the light effects. Each one fills a 16-byte block, picks a built-in
 * pixel shader and runs FilterPass, either into a new image of the input's size or onto an
 * existing image with a blend from the shared list.
 */
#include "effects/light/LightSteps.h"

#include "effects/BuiltInShader.h"
#include "effects/FilterPass.h"
#include "media/gpu/BlendStateList.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/gpu/ShaderList.h"

namespace Effect {

LightSteps::Image LightSteps::brightPart(Resource::ShaderList& shaders, Media::ResourceBuffer& image,
                                         float threshold, float ratio) {
  // Threshold and ratio in the order the bright-extraction shader reads them.
  const float block[4] = {threshold, ratio, ratio, 0};
  return FilterPass::into(image.width, image.height, shaders.pixelShader(BuiltInShader::kBrightExtraction), &image,
                          nullptr, shaders.constantBuffer, block);
}

void LightSteps::tint(Resource::ShaderList& shaders, Shader::BlendStateList& blends, Media::ResourceBuffer& light,
                      const FilterMath::Rgb& color) {
  const float block[4] = {color.r, color.g, color.b, 1};
  FilterPass::onto(light, shaders.pixelShader(BuiltInShader::kSolidColor), nullptr, nullptr, shaders.constantBuffer,
                   block, blends.get(BuiltInShader::kBlendTint));
}

void LightSteps::scale(Resource::ShaderList& shaders, Shader::BlendStateList& blends, Media::ResourceBuffer& image,
                       float s) {
  // Colour channels are zero and only the alpha carries s, which the scale blend applies to the
  // target.
  const float block[4] = {0, 0, 0, s};
  FilterPass::onto(image, shaders.pixelShader(BuiltInShader::kSolidColor), nullptr, nullptr, shaders.constantBuffer,
                   block, blends.get(BuiltInShader::kBlendScale));
}

void LightSteps::drawCentered(Resource::ShaderList& shaders, Media::ResourceBuffer& target,
                              Media::ResourceBuffer& source, const Blend& blend) {
  // Half the size difference, e.g. source 150 and target 100 give 25, so target pixel 0 shows
  // source pixel 25. Source 101 and target 100 give 0.
  drawOffset(shaders, target, source,
             (static_cast<int32_t>(source.width) - static_cast<int32_t>(target.width)) / 2,
             (static_cast<int32_t>(source.height) - static_cast<int32_t>(target.height)) / 2, blend);
}

void LightSteps::drawOffset(Resource::ShaderList& shaders, Media::ResourceBuffer& target,
                            Media::ResourceBuffer& source, int32_t x, int32_t y, const Blend& blend) {
  // The offsets go into the buffer as integers, not floats.
  const int32_t block[4] = {x, y, 0, 0};
  FilterPass::onto(target, shaders.pixelShader(BuiltInShader::kOffsetCopy), &source, nullptr,
                   shaders.constantBuffer, block, blend);
}

}  // namespace Effect
