/*
 * In the log window, the scroll bar, a right-button drag and the wheel all move view.topLine.
 * updateScroll then clamps that line and sets the bar to match before the window repaints. The
 * context menu copies the whole buffer or opens the log settings.
 */
#include "component/editor/LogComponent.h"

#include <algorithm>
#include <mutex>

#include "system/Clipboard.h"
#include "window/StyleMetrics.h"
#include "window/WindowMouseService.h"
#include "window/dialog/LogSettingDialog.h"
#include "window/menu/BaseMenu.h"
#include "window/menu/PopupMenu.h"

namespace Component {

LogComponent::LogComponent()
    : ComponentWindow(L"ログ表示", "Window.log", {0.0f, 0.7f, 1.0f, 1.0f, 4, false}),
      header(controlArea, L"ログ"),
      scrollBar(controlArea, -Window::StyleMetrics::scrollBarSize, Window::StyleMetrics::titleHeaderHeight + 2,
                Window::StyleMetrics::scrollBarSize),
      view(controlArea, *this) {
  contextMenuEnabled = true;
  rightButtonEnabled = true;
  wheelEnabled = true;
  scrollBar.wheelStep = 3;
  // Scrolling the bar sets the view's top line directly, then goes through updateScroll so it is
  // clamped like every other source of scrolling.
  scrollBar.onScroll = [this](Control::ScrollBarControl&, int start) {
    view.topLine = start;
    updateScroll();
    procPaint();
  };
}

LogComponent::~LogComponent() = default;

// Clamps topLine to at most the total minus the visible lines, which keeps the newest line on the
// bottom edge: with 100 lines and 10 visible, a topLine of 120 becomes 90.
void LogComponent::updateScroll() {
  const int total = view.totalLines, visible = view.visibleLines;
  view.topLine = std::min(view.topLine, total - visible);
  scrollBar.minimum = std::min(total - 1, 0);
  scrollBar.maximum = std::max(total - 1, 0);
  scrollBar.setViewRange(scrollBar.viewStart, scrollBar.viewEnd);
  scrollBar.setViewRange(view.topLine, view.topLine + visible - 1);
}

std::wstring LogComponent::getLogText() {
  std::wstring text;
  // The count and every line are read under the log service's mutex, so the buffer is read as one
  // state.
  std::lock_guard<std::mutex> lock(view.logger->mutex());
  // The buffer holds the newest line first.
  for (size_t i = view.logger->getViewLineCount(); i-- > 0;)
    text += LogViewControl::shortenLambdaName(view.logger->getViewLine(i).text) + L"\r\n";
  return text;
}

void LogComponent::copyLog() {
  const std::wstring text = getLogText();
  System::Clipboard::setText(text.c_str());
}

void LogComponent::procRightDown(int x, int y) {
  mouseService.startCapture(x, y, Window::WindowMouseService::Cursor::SizeAll);
  dragStartLine = scrollBar.viewStart;
}

void LogComponent::procMouseDrag(int, int dy) {
  // A drag downwards moves to older lines, one per lineHeight pixels, counted from the line
  // recorded at the press: with lineHeight 16, a drag of 48 pixels lowers topLine by 3.
  view.topLine = dragStartLine - dy / view.lineHeight;
  updateScroll();
  procPaint();
}

void LogComponent::procWheel(int x, int y, int delta) {
  // Shifts the point from this window's coordinates into the scroll bar's before handing the wheel
  // to it.
  scrollBar.procWheel(x + pixelRect.left - scrollBar.visibleRect.left, y + pixelRect.top - scrollBar.visibleRect.top,
                      delta);
}

void LogComponent::procContextMenu(int, int) {
  Window::PopupMenu menu;
  menu.insertItem(L"ログをコピー", [this] { copyLog(); });
  menu.insertSeparator();
  {
    // The submenu object lives only in this block, which ends before appendWindowMenu adds to the
    // same menu.
    Window::BaseMenu options(menu, L"オプション");
    options.insertItem(L"ログの設定", [] { Dialog::LogSettingDialog().show(); });
  }
  appendWindowMenu(menu);
  menu.show();
}

void LogComponent::procMove() {
  ComponentWindow::procMove();
  updateScroll();
}

}  // namespace Component
