/*
 * Sets back-face hiding and the facing mode on the context's transform for the object being drawn,
 * and passes the image through unchanged.
 */
#include "effects/camera/CameraOption.h"

#include "effects/OptionList.h"
#include "media/gpu/ResourceBuffer.h"
#include "render/VideoRenderContext.h"

namespace Effect {

CameraOption::CameraOption() : EffectBase(kName, kFilter, kVideo, kVideo, L"カメラ制御") {}

std::shared_ptr<EffectBase> CameraOption::createInstance() { return std::make_shared<CameraOption>(); }

EffectBase::ImageHolder& CameraOption::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                   ImageHolder&& input) {
  // The check maps to 1 when set and 0 otherwise.
  context.transform.backFace = hideBackFace.value ? 1 : 0;
  // The list's value is what the output stage tests.
  context.transform.facing =
      facing.value == OptionList::kFacingCamera ? Render::ObjectTransform::kFacingCamera
                                                : Render::ObjectTransform::kFacingNormal;
  result = std::move(input);
  return result;
}

}  // namespace Effect
