/*
 * Paints a bitmap button in three steps: an optional background, the bitmap stretched over the
 * whole control, then an optional frame. The background uses the state brush while framed, hovered
 * or pressed.
 */
#include "window/control/BitmapButtonControl.h"

#include "window/control/PaintScope.h"

namespace Control {

void BitmapButtonControl::procPaint() {
  PaintScope scope(*this, *this);
  if (!scope) return;
  const int w = fullRect.width, h = fullRect.height;
  if (backgroundBrush) fillRectangle(0, 0, w, h, framed || hovered || captured ? stateBrush() : backgroundBrush);
  if (bitmap) drawBitmap(bitmap, 0, 0, w, h, 1.0f);
  if (framed) drawFrame();
}

}  // namespace Control
