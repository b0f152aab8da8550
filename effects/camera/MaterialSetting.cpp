/*
 * Sets the transform's shine from the gloss percentage and passes the image through unchanged.
 */
#include "effects/camera/MaterialSetting.h"

#include "media/gpu/ResourceBuffer.h"
#include "render/VideoRenderContext.h"

namespace Effect {

MaterialSetting::MaterialSetting() : EffectBase(kName, kFilter, kVideo, kVideo, L"カメラ制御") {}

std::shared_ptr<EffectBase> MaterialSetting::createInstance() { return std::make_shared<MaterialSetting>(); }

EffectBase::ImageHolder& MaterialSetting::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                      ImageHolder&& input) {
  // Gloss 70 gives a shine of 0.7.
  context.transform.shine = static_cast<float>(gloss.getValue(context) * 0.01);
  result = std::move(input);
  return result;
}

}  // namespace Effect
