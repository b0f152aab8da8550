/*
 * Paints a push button: the state fill, then the caption placed by captionStyle, a drop-down mark
 * for style 1, and the frame last. Both constructors take the text format from the control font
 * resource.
 */
#include "window/control/TextButtonControl.h"

#include <algorithm>

#include "platform/qt/DrawTypes.h"
#include "window/StyleBrushSet.h"
#include "window/control/ControlText.h"
#include "window/control/PaintScope.h"

namespace Control {

TextButtonControl::TextButtonControl(Window::ControlArea& area, int x, int y, int w, int h, int captionStyle)
    : ButtonControl(area, x, y, w, h), textFormat(&fontResource->control), captionStyle(captionStyle) {}

TextButtonControl::TextButtonControl(Window::WindowControl& parent, int x, int y, int w, int h, int captionStyle)
    : ButtonControl(parent, x, y, w, h), textFormat(&fontResource->control), captionStyle(captionStyle) {}

void TextButtonControl::procPaint() {
  PaintScope scope(*this, *this);
  if (!scope) return;
  const int w = fullRect.width, h = fullRect.height;
  fillRectangle(0, 0, w, h, stateBrush());
  ControlText text(*textFormat->get(), caption);
  int x = 0, y = 0;
  // Styles 0 and 2 centre the caption: a 100-wide button and a 40-wide caption give x 30. Any
  // style other than 0, 1 or 2 keeps 0, 0, which the clamp below raises to 3, 3.
  if (captionStyle == 0 || captionStyle == 2) {
    x = (w - text.width) / 2;
    y = (h - text.height) / 2;
    if (captionStyle == 2) text.setTrimming(w - 4, textFormat->getTrimmingSign());
  } else if (captionStyle == 1) {
    x = text.height / 6;
    y = (h - text.height) / 2;
  }
  text.draw(*this, std::max(x, 3), std::max(y, 3), enabled ? brushes.text.get() : brushes.textDisable.get());
  if (captionStyle == 1) {
    // Over the caption: a caption wider than the button lies under the mark.
    const float f = text.height / 5.0f, g = w - text.height * 0.25f, m = h * 0.5f;
    const Platform::DrawPoint mark[3] = {{g, m - f}, {g - 3.0f * f, m - f}, {g - 1.5f * f, m + f}};
    fillPath(mark, brushes.text.get());
  }
  drawFrame();
}

}  // namespace Control
