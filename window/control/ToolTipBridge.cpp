/*
 * Records only the text of each show call and ignores position and duration. hide changes nothing,
 * and lastText returns the recorded text.
 */
#include "window/control/ToolTipBridge.h"

namespace Control {

namespace {
std::wstring last;
}

void ToolTipBridge::showBelowCursor(const std::wstring& text) { last = text; }

void ToolTipBridge::showAtRightEdge(Window::WindowControl&, const std::wstring& text) { last = text; }

void ToolTipBridge::showAt(int, int, const std::wstring& text, int) { last = text; }

void ToolTipBridge::hide() {}

const std::wstring& ToolTipBridge::lastText() { return last; }

}  // namespace Control
