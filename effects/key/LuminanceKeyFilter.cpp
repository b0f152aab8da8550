/*
 * Makes parts of an image transparent by luminance in a single pass of the shared key shader. Its
 * parameters go into the shader list's common constant buffer rather than a buffer of its own.
 */
#include "effects/key/LuminanceKeyFilter.h"

#include "effects/EffectShaders.h"
#include "effects/FilterPass.h"
#include "media/gpu/ResourceBuffer.h"
#include "render/VideoRenderContext.h"

namespace Effect {

LuminanceKeyFilter::LuminanceKeyFilter() : EffectBase(kName, kFilter, kVideo, kVideo, L"抽出") {}

std::shared_ptr<EffectBase> LuminanceKeyFilter::createInstance() { return std::make_shared<LuminanceKeyFilter>(); }

void LuminanceKeyFilter::createShareResource() {
  auto common = std::make_shared<CommonResource>();
  common->key.loadFromMemory(Shaders::LuminanceKey_ps.data(), Shaders::LuminanceKey_ps.size());
  common_ = std::move(common);
}

void LuminanceKeyFilter::shareResource(EffectBase* prototype) {
  common_ = dynamic_cast<LuminanceKeyFilter&>(*prototype).common_;
}

EffectBase::ImageHolder& LuminanceKeyFilter::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                         ImageHolder&& input) {
  result = std::move(input);
  if (!result || !common_) return result;
  // Laid out as the shader's 16-byte block. Reference and range are divided by 4096, so the
  // defaults 2048 and 512 give 0.5 and 0.125.
  struct {
    int32_t type;
    float offset;
    float range;
    float padding;
  } block = {mode.value, static_cast<float>(reference.getValue(context)) / 4096,
             static_cast<float>(range.getValue(context)) / 4096, 0};
  // The output is a new image of the input's size.
  result = FilterPass::into(result->width, result->height, common_->key, result.get(), nullptr,
                            shaderList->constantBuffer, &block);
  return result;
}

}  // namespace Effect
