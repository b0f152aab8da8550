/*
 * Paints a button as a vector glyph stretched over its full rectangle: first the body, then the
 * icon's triangle, rectangle and lines, then the frame on top when framed.
 */
#include "window/control/IconButtonControl.h"

#include "platform/qt/DrawTypes.h"
#include "window/StyleBrushSet.h"
#include "window/control/PaintScope.h"

namespace Control {

IconButtonControl::IconButtonControl(Window::ControlArea& area, int x, int width, const IconShape& icon, bool framed)
    : ButtonControl(area, x, 0, width, 0), icon(icon), framed(framed) {}

IconButtonControl::IconButtonControl(Window::WindowControl& parent, int x, int width, const IconShape& icon,
                                     bool framed)
    : ButtonControl(parent, x, 0, width, 0), icon(icon), framed(framed) {}

IconButtonControl::IconButtonControl(Window::ControlArea& area, const IconShape& icon, bool framed)
    : ButtonControl(area, 0, 0, 0, 0), icon(icon), framed(framed) {}

void IconButtonControl::procPaint() {
  PaintScope scope(*this, *this);
  if (!scope) return;
  const float w = static_cast<float>(fullRect.width), h = static_cast<float>(fullRect.height);
  // A framed button, or one with its own glyph brush, always fills its body; with both brushes
  // set, an idle button (neither hovered nor captured) takes backgroundBrush and every other state
  // takes stateBrush.
  if (framed || glyphBrush) {
    const bool idle = !hovered && !captured;
    fillRectangle(0, 0, fullRect.width, fullRect.height,
                  backgroundBrush && glyphBrush && idle ? backgroundBrush : stateBrush());
  } else if (backgroundBrush) {
    fillRectangle(0, 0, fullRect.width, fullRect.height, backgroundBrush);
  }
  Platform::DrawBrush* glyph = glyphBrush;
  // Without glyphBrush, a framed glyph uses the text colours by enabled state, while an unframed
  // one takes stateBrush so its state shows in the glyph.
  if (!glyph) glyph = framed ? (enabled ? brushes.text.get() : brushes.textDisable.get()) : stateBrush();
  if (icon.triangle) {
    // Shape fractions scale per axis: on a 40 by 20 button the point 0.5, 0.25 lands at 20, 5.
    const Platform::DrawPoint points[3] = {{icon.triangle[0].x * w, icon.triangle[0].y * h},
                                           {icon.triangle[1].x * w, icon.triangle[1].y * h},
                                           {icon.triangle[2].x * w, icon.triangle[2].y * h}};
    fillPath(points, glyph);
  }
  if (icon.rectangle)
    fillRect(icon.rectangle[0] * w, icon.rectangle[1] * h, icon.rectangle[2] * w, icon.rectangle[3] * h, glyph);
  for (size_t i = 0; i < icon.lineCount; ++i) {
    const IconShape::Line& line = icon.lines[i];
    // Line width scales by height alone, so 0.1 gives 2 pixels on a 20-pixel-high button whatever
    // its width.
    strokeLine(line.x1 * w, line.y1 * h, line.x2 * w, line.y2 * h, line.width * h, glyph);
  }
  if (framed) drawFrame();
}

}  // namespace Control
