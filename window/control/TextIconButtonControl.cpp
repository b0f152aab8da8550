/*
 * Paints a caption button whose right-hand square holds an icon while iconBitmap is set. A
 * separate mouse element at depth 300 covers that square and handles its own press and hover
 * tooltip, and it repaints the owner on enter, leave and capture release. procMove lays out the
 * square and ties its visibility to the bitmap, so a bitmap set later only takes effect at the
 * next procMove.
 */
#include "window/control/TextIconButtonControl.h"

#include <algorithm>

#include "window/StyleBrushSet.h"
#include "window/WindowMouseService.h"
#include "window/control/ControlText.h"
#include "window/control/PaintScope.h"

namespace Control {

TextIconButtonControl::IconControl::IconControl(TextIconButtonControl& owner)
    : Window::WindowMouse(&area, 300), owner(owner) {
  visible = false;
  // Placed by the button's full rectangle; hit only where the button is seen.
  clipRect = &owner.visibleRect;
}

void TextIconButtonControl::IconControl::procLeftDown(int, int) {
  // Marks the element the mouse service reports as pressed as captured, then calls onIconClick if
  // it is set.
  if (Window::WindowMouse* pressed = mouseService.pressedElement()) pressed->captured = true;
  if (owner.onIconClick) owner.onIconClick(owner);
}

void TextIconButtonControl::IconControl::procMouseHover() {
  if (!owner.iconToolTip.empty()) owner.showToolTipBelowCursor(owner.iconToolTip);
}

TextIconButtonControl::TextIconButtonControl(Window::ControlArea& area, int width, const std::wstring& caption)
    : ButtonControl(area, 0, 0, width, 0), textFormat(&fontResource->control), caption(caption), iconPart(*this) {
  procMove();
}

TextIconButtonControl::TextIconButtonControl(Window::WindowControl& parent, int width, const std::wstring& caption)
    : ButtonControl(parent, 0, 0, width, 0), textFormat(&fontResource->control), caption(caption), iconPart(*this) {
  procMove();
}

void TextIconButtonControl::procMove() {
  iconPart.visible = iconBitmap != nullptr;
  const int h = fullRect.height;
  // The square is as wide as the button is tall: a 120x24 button at left 10 gives a square
  // starting at x 106.
  iconPart.area = {fullRect.left + fullRect.width - h, fullRect.top, h, h};
}

void TextIconButtonControl::procPaint() {
  PaintScope scope(*this, *this);
  if (!scope) return;
  const int w = fullRect.width, h = fullRect.height;
  fillRectangle(0, 0, w, h, stateBrush());
  ControlText text(*textFormat->get(), caption);
  text.draw(*this, std::max((w - text.width) / 2, 3), std::max((h - text.height) / 2, 3),
            enabled ? brushes.text.get() : brushes.textDisable.get());
  if (iconBitmap) {
    const int left = w - h;
    // On hover the square is filled and the icon drawn fully opaque; otherwise the icon is drawn
    // at 70% over the state fill.
    if (iconPart.hovered) {
      fillRectangle(left, 0, w, h, iconPart.enabled ? brushes.buttonBodyHover.get() : brushes.buttonBodyDisable.get());
      drawBitmap(iconBitmap, left + 3, 3, w - 3, h - 3, 1.0f);
    } else {
      drawBitmap(iconBitmap, left + 3, 3, w - 3, h - 3, 0.7f);
    }
  }
  drawFrame();
}

}  // namespace Control
