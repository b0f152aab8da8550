#include "effects/media/BeforeObjectLoad.h"

#include "media/gpu/ResourceBuffer.h"
#include "render/RenderVideoWorker.h"
#include "render/VideoRenderContext.h"

namespace Effect {

BeforeObjectLoad::BeforeObjectLoad() : EffectBase(kName, kSource, kVideo, kVideo, L"") {}

std::shared_ptr<EffectBase> BeforeObjectLoad::createInstance() { return std::make_shared<BeforeObjectLoad>(); }

EffectBase::ImageHolder& BeforeObjectLoad::inputVideo(ImageHolder& result, Render::VideoRenderContext& context) {
  result.reset();
  // The slot belongs to the video worker's object thread, which runs one object at a time.
  if (context.resourceCache != nullptr && context.worker != nullptr) result = context.worker->takeKeptImage();
  return result;
}

}  // namespace Effect
