/*
 * Captures the mouse on a press and keeps the value at the press. Each drag then sets the value
 * from that start plus half the upward distance and refreshes the tooltip.
 */
#include "window/control/SliderButtonControl.h"

#include "window/WindowMouseService.h"

namespace Component {

void SliderButtonControl::procLeftDown(int x, int y) {
  mouseService.startCapture(x, y, Window::WindowMouseService::Cursor::ArrowsVertical);
  procPaint();
  showToolTip(getText().c_str());
  dragStartValue = getValue();
}

void SliderButtonControl::procMouseDrag(int, int dy) {
  // Integer division truncates toward zero: 5 pixels up (dy -5) gives a delta of 2.
  setValue(dragStartValue, -dy / 2);
  showToolTip(getText().c_str());
}

}  // namespace Component
