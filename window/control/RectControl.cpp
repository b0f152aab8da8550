/*
 * The fill is drawn only when a brush is set. The callback then draws in the still-open scope, so
 * it is clipped and placed relative to the control.
 */
#include "window/control/RectControl.h"

#include "window/control/PaintScope.h"

namespace Control {

void RectControl::procPaint() {
  PaintScope scope(*this, *this);
  if (!scope) return;
  if (backgroundBrush) fillRectangle(0, 0, fullRect.width, fullRect.height, backgroundBrush);
  if (onPaint) onPaint(*this);
}

}  // namespace Control
