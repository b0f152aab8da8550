/*
 * Paints the new colour as a large swatch, with the old colour drawn over its bottom-right
 * quarter, and tracks whether the pointer is over that quarter. Moving in or out of the quarter
 * repaints with or without a highlight frame. A left click there asks the window to swap the two
 * colours.
 */
#include "component/setting/color/EffectColorPreviewControl.h"

#include "component/setting/color/EffectColorSettingComponent.h"
#include "platform/qt/DrawBrush.h"
#include "system/Color.h"
#include "window/StyleBrushSet.h"
#include "window/control/PaintScope.h"

namespace Component {
namespace {

// A filled rectangle outlined in the colour's contrast grey.
void drawSwatch(Media::RenderTarget& target, const System::ColorRGBA& color, float left, float top, float right,
                float bottom, float strokeWidth) {
  Platform::SolidColorBrush fill({color.r, color.g, color.b, 1.0f});
  const float grey = System::contrastGrey(color.r, color.g, color.b);
  Platform::SolidColorBrush outline({grey, grey, grey, 1.0f});
  target.fillRectangle(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
                       static_cast<int>(bottom), &fill);
  // Moving the corners in by half the stroke keeps the whole outline inside the rectangle; a 1.5
  // stroke puts the path 0.75 in.
  const float h = strokeWidth / 2.0f;
  const Platform::DrawPoint corners[4] = {
      {left + h, top + h}, {right - h, top + h}, {right - h, bottom - h}, {left + h, bottom - h}};
  target.drawPath(corners, 4, &outline, strokeWidth, nullptr);
}

}  // namespace

EffectColorPreviewControl::EffectColorPreviewControl(Window::ControlArea& area, EffectColorSettingComponent& window)
    : WindowControlRenderTarget(area, 0, 0, 1, 1), window(window) {}

bool EffectColorPreviewControl::isOldColorArea(int x, int y) const {
  // The old-colour area starts at three quarters of each side; for an 80 x 80 control, that means
  // x and y of 60 or more.
  return x >= fullRect.width * 3 / 4 && y >= fullRect.height * 3 / 4;
}

void EffectColorPreviewControl::procMouseMove(int x, int y) {
  const bool over = isOldColorArea(x, y);
  // Repaints only when the pointer crosses into or out of the old-colour area.
  if (over == oldColorHovered) return;
  oldColorHovered = over;
  procPaint();
}

void EffectColorPreviewControl::procMouseLeave() {
  oldColorHovered = false;
  procPaint();
}

void EffectColorPreviewControl::procLeftDown(int x, int y) {
  if (isOldColorArea(x, y)) window.swapColors();
}

void EffectColorPreviewControl::procPaint() {
  Control::PaintScope scope(*this, *this);
  if (!scope) return;
  const int w = fullRect.width, h = fullRect.height;
  const float qx = static_cast<float>(w * 3 / 4), qy = static_cast<float>(h * 3 / 4);
  // The new swatch stops 3 pixels short of the right and bottom edges. The old swatch is drawn
  // after it, so it lies on top.
  drawSwatch(*this, window.color, 0.0f, 0.0f, static_cast<float>(w - 3), static_cast<float>(h - 3), 1.0f);
  drawSwatch(*this, window.oldColor, qx, qy, static_cast<float>(w), static_cast<float>(h), 1.5f);
  if (!oldColorHovered) return;
  const Platform::DrawPoint frame[4] = {
      {qx + 1.0f, qy + 1.0f}, {w - 1.0f, qy + 1.0f}, {w - 1.0f, h - 1.0f}, {qx + 1.0f, h - 1.0f}};
  drawPath(frame, 4, brushes.anchorEdge.get(), 3.0f, nullptr);
  drawPath(frame, 4, brushes.anchorHover.get(), 2.0f, nullptr);
}

}  // namespace Component
