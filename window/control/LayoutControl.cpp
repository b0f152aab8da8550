/*
 * Fits the control into fixed fractions of its laid-out box. The base layout runs first to fill
 * fullRect, then each edge moves to its fraction of that box, rounded down.
 */
#include "window/control/LayoutControl.h"

#include <cmath>

namespace Control {

LayoutControl::LayoutControl(Window::ControlArea& area, int x, int y, int w, int h)
    : WindowControl(area, x, y, w, h) {
  LayoutControl::updateRect();
}

LayoutControl::LayoutControl(Window::WindowControl& parent, int x, int y, int w, int h)
    : WindowControl(parent, x, y, w, h) {
  LayoutControl::updateRect();
}

void LayoutControl::updateRect() {
  WindowControl::updateRect();
  const Window::Rect box = fullRect;
  // Rounding down moves each edge toward the box's top-left: width 101 with left 0.5 gives
  // floor(50.5) = 50.
  const auto part = [](int size, float fraction) { return static_cast<int>(std::floor(size * fraction)); };
  setRect(box.left + part(box.width, left), box.top + part(box.height, top), box.left + part(box.width, right),
          box.top + part(box.height, bottom));
}

}  // namespace Control
