/*
 * Makes the toggle button unframed and replaces the check mark with a bitmap stretched over the
 * whole control. checkedBitmap or uncheckedBitmap is chosen by the state, and a null bitmap for
 * that state leaves only the background.
 */
#include "window/control/CheckBitmapButtonControl.h"

namespace Control {

CheckBitmapButtonControl::CheckBitmapButtonControl(Window::ControlArea& area, int x, int y, int w, int h)
    : CheckButtonControl(area, x, y, w, h) {
  framed = false;
}

CheckBitmapButtonControl::CheckBitmapButtonControl(Window::WindowControl& parent, int x, int y, int w, int h)
    : CheckButtonControl(parent, x, y, w, h) {
  framed = false;
}

void CheckBitmapButtonControl::drawContent() {
  Platform::DrawBitmap* shown = checked ? checkedBitmap : uncheckedBitmap;
  if (shown) drawBitmap(shown, 0, 0, fullRect.width, fullRect.height, 1.0f);
}

}  // namespace Control
