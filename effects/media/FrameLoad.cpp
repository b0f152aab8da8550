/*
 * Source that copies the render buffer as it is at this point. The copy is taken first, so the
 * optional clear to transparent leaves later layers drawing onto an empty frame without losing it.
 */
#include "effects/media/FrameLoad.h"

#include "media/gpu/Direct3DService.h"
#include "media/gpu/RenderBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "platform/gpu/Context.h"
#include "render/VideoRenderContext.h"

namespace Effect {

FrameLoad::FrameLoad() : EffectBase(kName, kSource, kVideo, kVideo, L"") {}

std::shared_ptr<EffectBase> FrameLoad::createInstance() { return std::make_shared<FrameLoad>(); }

EffectBase::ImageHolder& FrameLoad::inputVideo(ImageHolder& result, Render::VideoRenderContext& context) {
  result.reset();
  Media::RenderBuffer* frame = context.renderBuffer;
  // No buffer or no texture yields no image.
  if (frame == nullptr || !frame->texture) return result;
  result = frame->createResourceBuffer(keepAlpha.value);
  if (clearFrame.value) {
    Media::Direct3DService& d3d = Media::Direct3DService::Get();
    // The lock stays held for the context call that clears the render target.
    auto lock = d3d.lock();
    const float transparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    d3d.context->clearRenderTargetView(frame->createRenderTargetView(), transparent);
  }
  return result;
}

}  // namespace Effect
