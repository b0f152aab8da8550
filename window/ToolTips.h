#pragma once

#include <string>

#include "window/WindowMouse.h"

namespace Platform {
class ToolTipWindow;
}

namespace Window {

// The program's one tracking tooltip, owned by the main window and made on first use. A shown tooltip stays
// until hidden (delay 0), hides itself after a delay in ms (delay > 0), or hides at the next mouse move to
// another point or the next press (delay < 0, the mouse service asks). Texts are looked up in the "Message"
// table and cut at 1023 characters. User-interface thread only.
class ToolTips {
 public:
  static constexpr size_t kMaxText = 1023;
  static constexpr int kWindowDelay = 3000;

  // Shows the text with its top-left corner at a screen point; a tooltip reaching past the right edge of the
  // screens moves left so that it ends there.
  static void show(int screenX, int screenY, const wchar_t* text, int delay);
  static void hide();
  // Below the pointer (moved down by the pointer's height), hidden at the next move or press.
  static void showAtCursor(const wchar_t* text);
  // The label (looked up in the "Message" table), a blank and the text, one pixel below a control of a dialog
  // given by its screen rectangle, for 3000 ms: how dialogs tell that an input is refused.
  static void showForWindow(const Rect& screenRect, const wchar_t* label, const wchar_t* text);

  // The mouse service's part: a tooltip shown to hide at the next input is hidden.
  static void hideOnInput();

  static bool isActive();
  static int delay();
  // The text shown (after the lookup).
  static const std::wstring& text();
  // The window, null before the first show.
  static Platform::ToolTipWindow* window();

  // The main window goes: the tooltip goes with it (the next show makes it again).
  static void destroy();
};

}  // namespace Window
