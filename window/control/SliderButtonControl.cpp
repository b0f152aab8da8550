#include "window/control/SliderButtonControl.h"

#include "window/WindowMouseService.h"
#include "window/control/ToolTipBridge.h"

namespace Component {

void SliderButtonControl::procLeftDown(int x, int y) {
  mouseService.startCapture(x, y, Window::WindowMouseService::Cursor::ArrowsVertical);
  procPaint();
  Control::ToolTipBridge::showAtRightEdge(*this, getText());
  dragStartValue = getValue();
}

void SliderButtonControl::procMouseDrag(int, int dy) {
  setValue(dragStartValue, -dy / 2);
  Control::ToolTipBridge::showAtRightEdge(*this, getText());
}

}  // namespace Component
