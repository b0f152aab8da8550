/*
 * Paints a static label with an optional background fill and 2-pixel border. Both constructors
 * remove the control from the mouse service, so it gets no pointer events.
 */
#include "window/control/TextControl.h"

#include "window/StyleBrushSet.h"
#include "window/WindowMouseService.h"
#include "window/control/ControlText.h"
#include "window/control/PaintScope.h"

namespace Control {

TextControl::TextControl(Window::ControlArea& area, int x, int y, int w, int h, const std::wstring& text,
                         int alignment)
    : WindowControlRenderTarget(area, x, y, w, h),
      text(text),
      alignment(alignment),
      textFormat(&fontResource->control),
      textBrush(brushes.text.get()) {
  mouseService.unregisterMouse(this);
}

TextControl::TextControl(Window::WindowControl& parent, int x, int y, int w, int h, const std::wstring& text,
                         int alignment)
    : WindowControlRenderTarget(parent, x, y, w, h),
      text(text),
      alignment(alignment),
      textFormat(&fontResource->control),
      textBrush(brushes.text.get()) {
  mouseService.unregisterMouse(this);
}

void TextControl::procPaint() {
  PaintScope scope(*this, *this);
  if (!scope) return;
  const int w = fullRect.width, h = fullRect.height;
  // The border inset moves the text for every alignment: h 20, text height 14 and a border give y
  // 2 + 3 = 5.
  const int i = borderBrush ? 2 : 0;
  ControlText shown(*textFormat->get(), text);
  int x = i, y = i;
  // Any alignment other than 0, 1 or 2 keeps x and y at the inset.
  if (alignment == 0 || alignment == 2) {
    y = i + (h - shown.height) / 2;
    if (alignment == 2) shown.setTrimming(w - 4, textFormat->getTrimmingSign());
  } else if (alignment == 1) {
    x = i + (w - shown.width) / 2;
    y = i + (h - shown.height) / 2;
  }
  // The background goes first, the text over it, and the border last so the text never covers the
  // outline.
  if (backgroundBrush) fillRectangle(0, 0, w, h, backgroundBrush);
  shown.draw(*this, x, y, textBrush);
  if (borderBrush) drawRectangle(0, 0, w, h, borderBrush, 2, nullptr);
}

}  // namespace Control
