/*
 * Turns the object, at this point of its effect chain, into a frame-sized image that holds it
 * drawn with its current transform, then clears the transform so the later effects and the output
 * take that image as already placed. The frame size comes from the context's render buffer when
 * there is one, else from the scene's video size. With neither, or with an empty input, the input
 * passes through unchanged. Setting plainDrawing marks the drawing as done for the rest of the
 * chain.
 */
#include "effects/layout/TempDraw.h"

#include "media/gpu/RenderBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "render/VideoRenderContext.h"
#include "edit/Scene.h"

namespace Effect {

TempDraw::TempDraw() : EffectBase(kName, kFilter, kVideo, kVideo, nullptr) {}

std::shared_ptr<EffectBase> TempDraw::createInstance() { return std::make_shared<TempDraw>(); }

EffectBase::ImageHolder& TempDraw::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                               ImageHolder&& input) {
  result = std::move(input);
  // Drawn once: a second off-screen drawing in the chain hands the frame-sized image on.
  if (!result || context.plainDrawing != 0) return result;
  uint32_t width = 0, height = 0;
  if (context.renderBuffer != nullptr) {
    width = context.renderBuffer->width;
    height = context.renderBuffer->height;
  } else if (context.scene) {
    width = static_cast<uint32_t>(context.scene->videoWidth);
    height = static_cast<uint32_t>(context.scene->videoHeight);
  }
  if (width == 0 || height == 0) return result;
  auto frame = std::make_unique<Media::ResourceBuffer>(width, height);
  // Drawn while the context still holds the object's transform, before it is cleared below.
  drawObjectToImage(context, *frame, *result);
  context.plainDrawing = 1;
  // The position, rotation, scale and centre are now in the frame image's pixels, so they go back
  // to no move, no turn, unit scale and a zero centre.
  Render::ObjectTransform& t = context.transform;
  t.x = t.y = t.z = 0.0f;
  t.rx = t.ry = t.rz = 0.0f;
  t.sx = t.sy = t.sz = 1.0f;
  t.cx = t.cy = t.cz = 0.0f;
  result = std::move(frame);
  return result;
}

}  // namespace Effect
