/*
 * Implements the shared button behaviour: a left press captures the press, repaints, then runs
 * onClick, and hovering shows the tooltip. Subclasses paint through stateBrush, drawFrame and the
 * float helpers. Those helpers shift every position by the render target's origin.
 */
#include "window/control/ButtonControl.h"

#include "platform/qt/DrawSurface.h"
#include "window/StyleBrushSet.h"
#include "window/ToolTips.h"
#include "window/WindowMouseService.h"

namespace Control {

ButtonControl::ButtonControl(Window::ControlArea& area, int x, int y, int w, int h)
    : WindowControlRenderTarget(area, x, y, w, h) {}

ButtonControl::ButtonControl(Window::WindowControl& parent, int x, int y, int w, int h)
    : WindowControlRenderTarget(parent, x, y, w, h) {}

void ButtonControl::takePress() {
  // Only the element the mouse service reports as pressed is flagged; with none pressed nothing
  // changes.
  if (Window::WindowMouse* pressed = mouseService.pressedElement()) pressed->captured = true;
}

void ButtonControl::procLeftDown(int, int) {
  takePress();
  // Painting comes first, so the pressed look is on screen before onClick runs.
  procPaint();
  if (onClick) onClick(*this);
}

void ButtonControl::procMouseHover() {
  if (!toolTip.empty()) showToolTipBelowCursor(toolTip);
}

void ButtonControl::showToolTipBelowCursor(const std::wstring& text) { Window::ToolTips::showAtCursor(text.c_str()); }

// Disabled outranks pressed, and pressed outranks hovered: a captured button under the pointer
// gets the press brush.
Platform::DrawBrush* ButtonControl::stateBrush() const {
  if (!enabled) return brushes.buttonBodyDisable.get();
  if (captured) return brushes.buttonBodyPress.get();
  if (hovered) return brushes.buttonBodyHover.get();
  return brushes.buttonBody.get();
}

void ButtonControl::drawFrame() {
  drawRectangle(0, 0, fullRect.width, fullRect.height, brushes.border.get(), 2, nullptr);
}

void ButtonControl::fillRect(float left, float top, float right, float bottom, Platform::DrawBrush* brush) {
  // The origin is added so callers pass control-relative positions; origin (10, 20) turns a fill
  // of (0, 0)-(4, 4) into (10, 20)-(14, 24).
  const float ox = static_cast<float>(origin.x), oy = static_cast<float>(origin.y);
  target->fillRectangle({left + ox, top + oy, right + ox, bottom + oy}, *brush);
}

void ButtonControl::strokeLine(float x1, float y1, float x2, float y2, float width, Platform::DrawBrush* brush) {
  const float ox = static_cast<float>(origin.x), oy = static_cast<float>(origin.y);
  target->drawLine({x1 + ox, y1 + oy}, {x2 + ox, y2 + oy}, *brush, width, fontResource->roundStroke());
}

}  // namespace Control
