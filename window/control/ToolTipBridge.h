#pragma once

#include <string>

namespace Window {
class WindowControl;
}

namespace Control {

// Where the controls show the shared tooltip.
class ToolTipBridge {
 public:
  // Just below the pointer (moved down by the cursor height), hidden again by the next pointer move.
  static void showBelowCursor(const std::wstring& text);
  // At the control's right edge plus 2 pixels and its top, at once.
  static void showAtRightEdge(Window::WindowControl& control, const std::wstring& text);
  // At a screen point for a time (ms).
  static void showAt(int x, int y, const std::wstring& text, int durationMs);
  static void hide();
  // The text shown last (tests).
  static const std::wstring& lastText();
};

}  // namespace Control
