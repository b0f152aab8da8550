/*
 * Runs the deinterlace pixel shader over the image with the chosen method. The shader is loaded
 * once into a CommonResource, which copies of the effect share through shareResource. filterVideo
 * draws from the input into a new image of the same size and returns that.
 */
#include "effects/processing/DeinterlaceFilter.h"

#include "effects/EffectShaders.h"
#include "effects/OptionList.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/ResourceBuffer.h"
#include "render/VideoRenderContext.h"

namespace Effect {

DeinterlaceFilter::DeinterlaceFilter()
    : EffectBase(kName, kFilter, kVideo, kVideo, L"加工"),
      method(items, L"解除方法", 0, &OptionList::deinterlaceMethod) {}

std::shared_ptr<EffectBase> DeinterlaceFilter::createInstance() { return std::make_shared<DeinterlaceFilter>(); }

void DeinterlaceFilter::createShareResource() {
  auto common = std::make_shared<CommonResource>();
  common->deinterlace.loadFromMemory(Shaders::Deinterlace_ps.data(), Shaders::Deinterlace_ps.size());
  common_ = std::move(common);
}

void DeinterlaceFilter::shareResource(EffectBase* prototype) {
  // The dynamic_cast to a reference throws std::bad_cast when the prototype is not a
  // DeinterlaceFilter.
  common_ = dynamic_cast<DeinterlaceFilter&>(*prototype).common_;
}

EffectBase::ImageHolder& DeinterlaceFilter::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                        ImageHolder&& input) {
  result = std::move(input);
  // With no image or no shared shader, the input passes through unchanged.
  if (!result || !common_) return result;
  // One 16-byte row of the constant buffer, with the method in its first int.
  const int32_t block[4] = {method.value, 0, 0, 0};
  auto next = std::make_unique<Media::ResourceBuffer>(result->width, result->height);
  // The lock covers both the update of the shared constant buffer and the draw that reads it.
  auto lock = Media::Direct3DService::Get().lock();
  Media::ConstantBufferCommon::update(shaderList->constantBuffer, block);
  common_->deinterlace.draw(*next, *result, shaderList->constantBuffer, nullptr);
  result = std::move(next);
  return result;
}

}  // namespace Effect
