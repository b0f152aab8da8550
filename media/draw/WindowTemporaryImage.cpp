/*
 * pushImage copies a strip of the window's target into a bitmap and records the target, the origin
 * point and the strip's place. popImage later draws that bitmap back through the recorded
 * pointers, so the point and the target must outlive the pop.
 */
#include "media/draw/WindowTemporaryImage.h"

#include "platform/qt/DrawBitmap.h"
#include "platform/qt/DrawSurface.h"
#include "system/Exception.h"

namespace Media {

void WindowTemporaryImage::pushImage(const RenderTarget::Point& windowOrigin, RenderTarget& target, int left,
                                     int w, int h) {
  const char* const place = "Media::WindowTemporaryImage::pushImage";
  origin = &windowOrigin;
  render = &target;
  // A bitmap of the same size is reused. Pushing 100 x 20 twice allocates once, and a 120-wide
  // push replaces it.
  if (!image.resource || w != width || h != height) {
    image.release();
    if (int32_t hr = Platform::DrawBitmap::create(w, h, &image.resource); hr < 0)
      throw System::Exception::fromHResult("render->target->CreateBitmap", place, hr);
  }
  x = left;
  y = 0;
  width = w;
  height = h;
  // The strip always starts at the origin's row, because y is fixed at 0.
  const int sx = origin->x + x, sy = origin->y;
  if (int32_t hr = image.resource->copyFromSurface(0, 0, *render->target, sx, sy, sx + width, sy + height); hr < 0)
    throw System::Exception::fromHResult("image->CopyFromRenderTarget", place, hr);
}

void WindowTemporaryImage::popImage() {
  if (!image.resource || !render || !origin) return;
  RenderTarget::beginDraw(*render);
  // The origin is read through its pointer now, so if the point moved after the push, the strip
  // lands at the new place.
  const float left = static_cast<float>(origin->x + x), top = static_cast<float>(origin->y + y);
  render->target->drawBitmap(*image.resource, {left, top, left + width, top + height}, 1.0f,
                             Platform::InterpolationMode::NearestNeighbor);
  RenderTarget::endDraw(*render);
}

}  // namespace Media
