/*
 * Draws a text toggle button's caption centred over the background that CheckButtonControl paints.
 * It uses the text brush when checked and textDisable otherwise.
 */
#include "window/control/CheckTextButtonControl.h"

#include <algorithm>

#include "window/StyleBrushSet.h"
#include "window/control/ControlText.h"

namespace Control {

CheckTextButtonControl::CheckTextButtonControl(Window::ControlArea& area, int x, int y, int w, int h)
    : CheckButtonControl(area, x, y, w, h), textFormat(&fontResource->control) {}

CheckTextButtonControl::CheckTextButtonControl(Window::WindowControl& parent, int x, int y, int w, int h)
    : CheckButtonControl(parent, x, y, w, h), textFormat(&fontResource->control) {}

void CheckTextButtonControl::drawContent() {
  ControlText text(*textFormat->get(), caption);
  // The position never drops below 2, so an oversized caption starts 2 pixels in: width 40 with
  // text 50 gives -5, raised to 2.
  const int x = std::max((fullRect.width - text.width) / 2, 2);
  const int y = std::max((fullRect.height - text.height) / 2, 2);
  text.draw(*this, x, y, checked ? brushes.text.get() : brushes.textDisable.get());
}

}  // namespace Control
