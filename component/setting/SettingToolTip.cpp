/*
 * Shows a hint just under the mouse pointer, offset by the pointer's height so the tip does not
 * cover it.
 */
#include "component/setting/SettingToolTip.h"

#include "platform/qt/NativeWindow.h"
#include "window/ToolTips.h"

namespace Component {

void showHintBelowCursor(const wchar_t* text) {
  int x = 0, y = 0;
  Platform::NativeWindow::cursorPos(x, y);
  Window::ToolTips::show(x, y + Platform::NativeWindow::cursorHeight(), text, Window::ToolTips::kWindowDelay);
}

}  // namespace Component
