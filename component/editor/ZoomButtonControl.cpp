/*
 * A magnifier button that sets the preview's zoom and scroll by dragging. A left press captures
 * the mouse in zoom mode and remembers the starting zoom; a right press captures it in pan mode
 * and remembers both scroll bars' view starts. procMouseDrag computes each step from those
 * starting values and the drag offset since the press. Release repaints and hides the tool tip,
 * and the context menu is the preview's own zoom menu.
 */
#include "component/editor/ZoomButtonControl.h"

#include <string>

#include "component/editor/PreviewControl.h"
#include "component/editor/PreviewVideoControl.h"
#include "system/Format.h"
#include "window/ToolTips.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"
#include "window/control/LayoutControl.h"
#include "window/control/ScrollBarControl.h"
#include "window/menu/PopupMenu.h"

namespace Component {

using Cursor = Window::WindowMouseService::Cursor;

ZoomButtonControl::ZoomButtonControl(Window::WindowControl& parent, int x, int y, int w, int h,
                                     PreviewControl& preview)
    : BitmapButtonControl(parent, x, y, w, h), preview(preview) {
  bitmap = windowService.icons.get(Window::IconBitmapSet::MagnifierPlus);
  contextMenuEnabled = true;
  rightButtonEnabled = true;
  toolTip = L"プレビュー表示の拡大率を変更";
}

void ZoomButtonControl::updateLabel() {
  const int32_t zoom = *preview.zoom;
  // A zoom of 0 is shown as "WindowSize" instead of a percentage.
  const std::wstring text = zoom != 0 ? System::format(L"%d%%", zoom) : std::wstring(L"WindowSize");
  showToolTip(text.c_str());
}

void ZoomButtonControl::procLeftDown(int x, int y) {
  mouseService.startCapture(x, y, Cursor::ArrowsVertical);
  procPaint();
  updateLabel();
  mode = kZoom;
  startZoom = *preview.zoom;
}

void ZoomButtonControl::procRightDown(int x, int y) {
  mouseService.startCapture(x, y, Cursor::SizeAll);
  procPaint();
  mode = kPan;
  startX = preview.horizontalBar->viewStart;
  startY = preview.verticalBar->viewStart;
}

void ZoomButtonControl::procMouseDrag(int dx, int dy) {
  if (mode == kPan) {
    mouseService.setCursor(Cursor::SizeAll);
    // Subtracting the offset makes the picture follow the pointer: dragging right by 20 pixels
    // moves the view start 20 to the left.
    preview.setScrollPosition(startX - dx, startY - dy);
    return;
  }
  if (PreviewView::isFit(startZoom)) startZoom = preview.shownPercent();  // still fit until the first step
  // Each step sets the zoom from the starting zoom and the total vertical offset.
  preview.setZoom(PreviewView::dragZoom(startZoom, dy));
  updateLabel();
}

void ZoomButtonControl::procCaptureRelease() {
  procPaint();
  Window::ToolTips::hide();
}

void ZoomButtonControl::procContextMenu(int, int) {
  Window::PopupMenu popup;
  preview.insertZoomMenu(popup);
  popup.show();
}

}  // namespace Component
