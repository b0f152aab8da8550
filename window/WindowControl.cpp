/*
 * Places controls from their layout values against a parent rectangle and keeps each control in
 * its area's children list for its whole life. updateRect resolves the values and passes them to
 * setRect, which stores the full rectangle and a visible rectangle clamped to the clip. The mouse
 * service hit-tests the visible rectangle.
 */
#include "window/WindowControl.h"

#include <algorithm>

#include "window/ToolTips.h"
#include "window/WindowMouseService.h"

namespace Window {
namespace {

int32_t clampTo(int32_t value, int32_t low, int32_t high) { return value > high ? high : std::max(value, low); }

}  // namespace

WindowControl::WindowControl(ControlArea& area, int x, int y, int w, int h)
    : WindowMouse(&visibleRect, area.depth + 1),
      area(&area),
      specX(x),
      specY(y),
      specW(w),
      specH(h),
      clip(area.clip),
      parentRect(&area.local) {
  area.children.push_back(this);
  // Qualified call: derived overrides are not built yet.
  WindowControl::updateRect();
}

WindowControl::WindowControl(WindowControl& parent, int x, int y, int w, int h)
    : WindowMouse(&visibleRect, parent.depth + 1),
      area(parent.area),
      specX(x),
      specY(y),
      specW(w),
      specH(h),
      clip(&parent.visibleRect),
      parentRect(&parent.fullRect) {
  area->children.push_back(this);
  WindowControl::updateRect();
}

WindowControl::~WindowControl() {
  auto& children = area->children;
  children.erase(std::remove(children.begin(), children.end(), this), children.end());
}

void WindowControl::updateRect() {
  const Rect& p = *parentRect;
  // Example: parent left 10, width 200. specX -30 gives left 180; specW -20 gives right max(180,
  // 190) = 190; specW 0 gives right 210.
  const int32_t left = specX >= 0 ? p.left + specX : p.left + p.width + specX;
  const int32_t top = specY >= 0 ? p.top + specY : p.top + p.height + specY;
  const int32_t right = specW > 0 ? left + specW : std::max(left, p.left + p.width + specW);
  const int32_t bottom = specH > 0 ? top + specH : std::max(top, p.top + p.height + specH);
  setRect(left, top, right, bottom);
}

void WindowControl::setRect(int left, int top, int right, int bottom) {
  fullRect = {left, top, right - left, bottom - top};
  const Rect& c = *clip;
  const int32_t x = clampTo(left, c.left, c.left + c.width);
  const int32_t y = clampTo(top, c.top, c.top + c.height);
  // Example: clip 0 to 100 horizontally, full left -10 and right 50: x becomes 0 and width 50.
  visibleRect = {x, y, clampTo(right, c.left, c.left + c.width) - x, clampTo(bottom, c.top, c.top + c.height) - y};
}

void WindowControl::showToolTip(const wchar_t* text) {
  int x = fullRect.left + fullRect.width + 2, y = fullRect.top;
  // Without a native window the point stays in client coordinates.
  if (Platform::NativeWindow* window = mouseService.window()) window->clientToScreen(x, y);
  ToolTips::show(x, y, text, 0);
}

void WindowControl::trackMouseEvent() {
  // Only the control under the pointer asks for a new notification.
  if (mouseService.hoverElement() == this) mouseService.trackMouse();
}

}  // namespace Window
